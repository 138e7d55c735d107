#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Writes bytes whole to path + ".tmp", flushes them to disk and renames that file over path, so
// readers see the old contents or the new ones, never a mix. Returns an empty text on success,
// else why it failed (the target is then unchanged).
QString writeFileAtomically(const QString &path, const QByteArray &bytes,
                            QFileDevice::Permissions permissions = QFileDevice::ReadOwner
                                                                   | QFileDevice::WriteOwner);

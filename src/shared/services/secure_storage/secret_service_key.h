#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <chrono>
#include <optional>

#ifndef Q_OS_WIN

// The store key in the Secret Service: one item of the schema "com.corvalen.SecureStorage" with
// the attribute "application" = "Corvalen", holding the key in Base64. When there is no such
// item, candidate becomes the key. Gives nothing at once when the session bus neither has nor
// can start a Secret Service (or there is no session bus), and otherwise when the Secret
// Service fails or has not answered within the deadline (a locked keyring may wait on an
// unlock prompt forever).
QCoro::Task<std::optional<QByteArray>> secretServiceKey(QByteArray candidate,
                                                        std::chrono::milliseconds deadline);

#endif

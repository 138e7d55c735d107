#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace CommentActionModes {
Q_NAMESPACE
QML_NAMED_ELEMENT(CommentActionMode)

// The inline action a comment can have open; at most one comment has one at a time.
enum class Mode { None, Edit, Reply, Delete };
Q_ENUM_NS(Mode)
} // namespace CommentActionModes

using CommentActionMode = CommentActionModes::Mode;

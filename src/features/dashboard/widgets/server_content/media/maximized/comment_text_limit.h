#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "features/dashboard/widgets/server_content/media/maximized/utils/comment_rules.h"

// The comment fields' length limit for QML.
class CommentTextLimit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `text` cut to the longest comment a field takes, never inside a surrogate pair.
    Q_INVOKABLE static QString capped(const QString &text) { return comment_rules::capped(text); }
};

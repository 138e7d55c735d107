/*
 * Hands FormRules' strings to QML as constant properties of a singleton, asking FormRules on each
 * read and storing nothing.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "shared/utils/form_rules.h"

// The form fields' patterns for QML, read from FormRules so that no view holds a copy.
class FormPatterns : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString serverName READ serverName CONSTANT)
    Q_PROPERTY(QString inviteCode READ inviteCode CONSTANT)
    Q_PROPERTY(QString inviteCodeCharacters READ inviteCodeCharacters CONSTANT)
    Q_PROPERTY(QString mediaTitle READ mediaTitle CONSTANT)
    Q_PROPERTY(QString mediaDescription READ mediaDescription CONSTANT)

public:
    using QObject::QObject;

    // The properties are CONSTANT and have no change signal, so bindings do not follow a later
    // change: FormRules has to give the same strings for as long as the engine runs.
    static QString serverName() { return FormRules::serverNamePattern(); }
    static QString inviteCode() { return FormRules::inviteCodePattern(); }
    static QString inviteCodeCharacters() { return FormRules::inviteCodeCharacters(); }
    static QString mediaTitle() { return FormRules::mediaTitlePattern(); }
    static QString mediaDescription() { return FormRules::mediaDescriptionPattern(); }
};

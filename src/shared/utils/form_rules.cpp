/*
 * Returns the form patterns as literals; those for whole fields are anchored at both ends, while
 * inviteCodeCharacters() matches a single character.
 */
#include "shared/utils/form_rules.h"

QString FormRules::emailPattern()
{
    return QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$");
}

QString FormRules::usernamePattern() { return QStringLiteral("^[a-zA-Z0-9._-]{3,32}$"); }

QString FormRules::passwordPattern()
{
    // Each lookahead demands one kind of character at any place; the underscore is named because
    // \W leaves it out.
    return QStringLiteral("^(?=.*[a-z])(?=.*[A-Z])(?=.*\\d)(?=.*[\\W_]).{8,128}$");
}

QString FormRules::serverNamePattern() { return QStringLiteral("^.{4,48}$"); }
QString FormRules::inviteCodePattern() { return QStringLiteral("^[A-Z0-9]{8}$"); }
QString FormRules::inviteCodeCharacters() { return QStringLiteral("[a-zA-Z0-9]"); }
QString FormRules::mediaTitlePattern() { return QStringLiteral("^.{1,128}$"); }
QString FormRules::mediaDescriptionPattern() { return QStringLiteral("^.{0,256}$"); }

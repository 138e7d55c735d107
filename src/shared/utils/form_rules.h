#pragma once

#include <QString>

// The patterns the form fields check, each kept once (ECMAScript, as the fields run them; the
// same text reads as a QRegularExpression).
namespace FormRules {
QString emailPattern();
QString usernamePattern();
QString passwordPattern();
QString serverNamePattern();
QString inviteCodePattern();
// The characters an invite code field lets through as they are typed.
QString inviteCodeCharacters();
QString mediaTitlePattern();
QString mediaDescriptionPattern();
} // namespace FormRules

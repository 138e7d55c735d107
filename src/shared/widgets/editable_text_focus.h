#pragma once

// Whether the keyboard focus is in a field the user types into: a text input or text edit
// that is not read-only. Player shortcuts stand aside then, so typing never drives a player.
namespace editable_text_focus {

bool hasFocus();

} // namespace editable_text_focus

// Player profiles: the player name kept in each of the game's save files, and the item that
// the profile box offers for a save slot.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace profiles {

// The player name in a save file's bytes, as Windows-1251 text: UTF-16LE from offset 4 up to
// the first code unit 0, one "?" for each character the code page lacks. None when the bytes
// end before that terminator; a final low byte of 0 without its high byte still ends the name.
std::optional<std::string> PlayerName(std::string_view bytes);

// The save file of a slot, relative to the game folder: Savegame\player00<slot>.sav.
std::string SaveFile(int slot);

// The profile item of a slot: "<slot> (<name>)", the bare slot number when the slot has no
// save file, none when its file ends inside the name. Throws base::Error when the save file
// exists but cannot be opened, for instance while another program holds it.
std::optional<std::string> ProfEntry(int slot);

}  // namespace profiles

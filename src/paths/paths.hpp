#pragma once
// Where the library and the program's other files live.

#include <filesystem>
#include <string>
#include <string_view>

namespace quillery {

// The data folder: QUILLERY_DATA_DIR when set and not empty (used as given);
// otherwise $XDG_DATA_HOME/Quillery when XDG_DATA_HOME is an absolute path,
// else $HOME/.local/share/Quillery. Created with its parents when missing,
// readable by the user only (0700; a failure is ignored: the next file
// operation reports it). Without a home folder the program stops with "no
// home directory".
std::filesystem::path app_data_dir();

// $HOME when it is set and valid UTF-8, else $USERPROFILE under the same
// condition, else the empty text.
std::string home_folder();

// A path whose first character is "~" becomes home_folder() followed by the
// rest ("~/Notes" -> "/home/me/Notes"; "~bob" is not a user's home, it becomes
// "/home/mebob"). Every other path, the empty one included, is unchanged.
std::string expand_tilde(std::string_view path);

// The "Backups" folder inside the data folder, created like app_data_dir().
std::filesystem::path backups_dir();

}  // namespace quillery

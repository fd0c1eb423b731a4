#pragma once
// The application's registry key name and profile name, process-wide, as the application object
// of the original framework keeps them. The application object sets them at start-up; registry
// helpers read them to build their default key path.

#include <string>

namespace qm::sys {

// The registry key name (the maker's name); empty until the application sets one.
std::string AppRegistryKey();
void SetAppRegistryKey(std::string name);

// The profile name; the program's own name until the application sets one.
std::string AppProfileName();
void SetAppProfileName(std::string name);

}  // namespace qm::sys

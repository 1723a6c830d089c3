#pragma once
#include <string>
#include <string_view>

namespace host::interpreter {

// How a program file is run: by its content, not its name.
enum class ProgramKind {
  None,  // nothing that can run: a directory, a device, a file we cannot read
  Host,  // ELF or a #! script, or anything else the host may know how to run
  Dos,   // an MZ executable, or a .COM that is no host program
};

// The kind of the first bytes of a file found by the upper-case extension ext.
ProgramKind program_kind_of(std::string_view head, std::string_view ext);

// The kind of the file at host_path (found by ext), from its first bytes.
ProgramKind program_kind(const std::string& host_path, std::string_view ext);

}  // namespace host::interpreter

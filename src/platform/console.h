// What a command-line program needs of its platform: its arguments, its standard streams,
// and whether they reach a person at a terminal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"

namespace brenfold::platform {

// Sets the process up for the locale and for streams that go away: POSIX reads the locale
// (setlocale) and ignores SIGPIPE, so that a reader that stops early is reported by the
// write instead of ending the program.
void PrepareProcess();

// The arguments after the program's name: POSIX gives the bytes as they are; Windows reads
// its wide command line and gives UTF-8.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// An argument of ProgramArguments as the core takes names: on Windows, for kCodePage, in the
// ANSI code page ('?' for what it cannot hold); otherwise as it is.
std::string NameOfArgument(std::string argument, NameEncoding names);

// The core's names are the file system's own bytes (POSIX), which -0 prints as they are,
// in every locale. On Windows the file system's names are UTF-16, and every line goes out
// in UTF-8 (OutputCodePage).
#ifdef _WIN32
inline constexpr bool kNamesAreFileSystemBytes = false;
#else
inline constexpr bool kNamesAreFileSystemBytes = true;
#endif

// The character set a command-line program's lines go out in, messages and found files
// alike, given the locale's: the locale's own on POSIX, where names are the bytes they are
// and a terminal reads the locale's; UTF-8 on Windows, which holds every name, to files and
// pipes as to a console (which is given the characters).
CodePage OutputCodePage(const CodePage& locale);

// Bytes written to the stream go out as they are, for data that is not lines for people (a
// list with CR LF of its own): Windows puts it in binary mode, where LF stays LF; on POSIX
// every stream is so.
void WriteBytesAsTheyAre(std::FILE* stream);

// The stream is a terminal or console that a person reads.
bool IsTerminal(std::FILE* stream);

// Writes text for people (UTF-8): to a Windows console as UTF-16 (WriteConsoleW), anywhere
// else in `code_page`. False when it could not all be written; errno tells why.
bool WriteText(std::FILE* stream, const CodePage& code_page, std::string_view utf8);
// The same for text that is already in `code_page`: its bytes as they are, but to a Windows
// console as the characters they stand for.
bool WriteCodePageText(std::FILE* stream, const CodePage& code_page, std::string_view bytes);

// Writes bytes in `code_page` to the stream's file itself, in one go, whatever the
// C library would make of the stream (Windows' writes to NUL one byte per call): POSIX with
// write(), Windows with WriteFile (LF as CR LF where the stream is in text mode) or, on a
// console, as the characters they stand for (WriteConsoleW). What the C library held for
// the stream goes first. False when it could not all be written; errno tells why (EPIPE
// for a reader that went away).
bool WriteBlock(std::FILE* stream, const CodePage& code_page, std::string_view bytes);

}  // namespace brenfold::platform

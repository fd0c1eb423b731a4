#pragma once
// Mixer settings files (*.msp): line-oriented text with a block of card settings ("NonWSS")
// followed by a block of mixer control values. Files are written with CR LF line ends, as the
// program has always stored them; either line end is read.
//
// The readers take lines of at most kSettingsLineChars characters: the rest of a longer line is
// read as the next line. Nothing here ever reads or writes past its buffers, whatever the file
// holds.

#include <cstdio>

#include "platform/core/WinTypes.h"

class CMixer;
struct MIXERCAPSA;

constexpr int kSettingsLineChars = 510;

// The line end that the writers put after every line.
constexpr const char* kSettingsLineEnd = "\r\n";

// Kinds of FindSetting.
constexpr int SETTING_NUMBER = 0;
constexpr int SETTING_TEXT = 1;
// Text values are read into buffers of this size.
constexpr int kSettingTextChars = 512;

// Reads one line (at most kSettingsLineChars characters, the line end included when it fits)
// into buffer; false at the end of the file.
bool ReadSettingsLine(std::FILE* file, char (&buffer)[kSettingsLineChars + 1]);

// Searches a card setting from the current position to the end, then once more from the start:
// the first line that begins with key (case-sensitive). On a match the value after the key is
// read as a number ("%i": sign, decimal, 0x hexadecimal, 0 octal) into *(LONG*)value for
// SETTING_NUMBER, or as a word (up to the first white space) into a kSettingTextChars buffer
// for SETTING_TEXT. False when no line matches, for another kind, and - so that the setting is
// left alone - when the value after the key is missing or not a number.
BOOL FindSetting(std::FILE* file, const char* key, void* value, int kind);

// The "<title>: name\tversion\tmid pid" lines that open and close the blocks.
void WriteBlockLine(std::FILE* file, const char* title, const MIXERCAPSA& caps);

// The mixer block: the bodies of CMixer::SaveSettings and CMixer::LoadSettings.
BOOL SaveMixerBlock(CMixer& mixer, std::FILE* file);
BOOL LoadMixerBlock(CMixer& mixer, std::FILE* file);

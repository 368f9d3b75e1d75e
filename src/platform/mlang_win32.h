// MLang's detector of the code page a text is in (IMultiLanguage2::DetectInputCodepage),
// which Windows brings as uchardet comes with Linux.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace brenfold::platform {

// One code page MLang takes the text to be in: how much of the text is in its language, in
// percent, and a score to compare with the other guesses of the same answer (it has no
// scale of its own).
struct CodePageGuess {
  UINT code_page = 0;
  int text_percent = 0;
  int confidence = 0;
};

struct MlangAnswer {
  HRESULT result = E_FAIL;  // S_OK; S_FALSE: MLang cannot tell; a failure: no detector
  std::vector<CodePageGuess> guesses;
};

// What MLang answers for `sample`, on any thread.
MlangAnswer AskMlang(std::string_view sample);

// The code page MLang is sure of, 0 where it is not: it answered S_OK, its most confident
// guess stands above every guess of another code page, and that code page holds more than
// half of the text.
UINT SureCodePage(const MlangAnswer& answer);

// The character set that DetectCharset names for MLang's answer: the code page it is sure
// of, where MultiByteToWideChar reads it and it is not ASCII; else the ANSI code page, or
// nothing where that is UTF-8.
std::string CharsetOf(const MlangAnswer& answer);

}  // namespace brenfold::platform

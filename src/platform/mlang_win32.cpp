#include "platform/mlang_win32.h"

#include <mlang.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/system_locale.h"
#include "platform/win32_text.h"

namespace brenfold::platform {

namespace {

// mingw-w64's import libraries have CLSID_CMultiLanguage but not this one.
constexpr IID kIidIMultiLanguage2 = {
    0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

// More than MLang gives for one text.
constexpr int kMostGuesses = 16;

// Keeps the process's multithreaded apartment for as long as the process runs (Windows 8
// and later); false where the system cannot.
bool KeepMultithreadedApartment() {
  using Increment = HRESULT(WINAPI*)(void** cookie);
  const HMODULE ole32 = ::GetModuleHandleW(L"ole32.dll");
  if (ole32 == nullptr) return false;
  const auto increment = reinterpret_cast<Increment>(
      reinterpret_cast<void (*)()>(::GetProcAddress(ole32, "CoIncrementMTAUsage")));
  void* cookie = nullptr;
  return increment != nullptr && SUCCEEDED(increment(&cookie));
}

// COM for one call on the calling thread: the multithreaded apartment, or the apartment
// the thread is already in.
class ComForThisCall {
 public:
  ComForThisCall() : result_(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComForThisCall() {
    if (SUCCEEDED(result_)) ::CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;
  bool multithreaded() const { return SUCCEEDED(result_); }
  // RPC_E_CHANGED_MODE: the thread is in a single-threaded apartment, which serves as well.
  bool usable() const { return multithreaded() || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

// The factory of MLang's objects, got once in the multithreaded apartment that the process
// keeps, and held for the process's life: making each object through CoCreateInstance
// looks the class up each time (400 us a text under Wine). Nothing where the apartment
// cannot be kept, which would take the factory with it.
IClassFactory* MultithreadedFactory() {
  static IClassFactory* const factory = []() -> IClassFactory* {
    const ComForThisCall com;
    IClassFactory* made = nullptr;
    if (!com.multithreaded() || !KeepMultithreadedApartment() ||
        FAILED(::CoGetClassObject(CLSID_CMultiLanguage, CLSCTX_INPROC_SERVER, nullptr,
                                  IID_IClassFactory, reinterpret_cast<void**>(&made)))) {
      return nullptr;
    }
    return made;
  }();
  return factory;
}

// The code page MultiByteToWideChar reads `code_page` as; 0 for one it cannot read, or that
// says nothing of text that is not ASCII.
UINT ReadableCodePage(UINT code_page) {
  // MLang's number for EUC-JP, which MultiByteToWideChar knows by another.
  if (code_page == 51932) code_page = 20932;
  if (code_page == 20127 || code_page == CP_UTF7 || !::IsValidCodePage(code_page)) return 0;
  return code_page;
}

}  // namespace

MlangAnswer AskMlang(std::string_view sample) {
  MlangAnswer answer;
  const ComForThisCall com;
  if (!com.usable()) return answer;
  IMultiLanguage2* mlang = nullptr;
  void** made = reinterpret_cast<void**>(&mlang);
  IClassFactory* const factory = com.multithreaded() ? MultithreadedFactory() : nullptr;
  answer.result = factory != nullptr
                      ? factory->CreateInstance(nullptr, kIidIMultiLanguage2, made)
                      : ::CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER,
                                           kIidIMultiLanguage2, made);
  if (FAILED(answer.result)) return answer;
  // It takes the text as writable; 0 as the preferred code page asks for every code page,
  // not only those related to the ANSI one.
  std::string text(sample.substr(0, INT_MAX));
  INT size = static_cast<INT>(text.size());
  DetectEncodingInfo found[kMostGuesses] = {};
  INT count = kMostGuesses;
  answer.result = mlang->DetectInputCodepage(MLDETECTCP_NONE, 0, text.data(), &size, found, &count);
  mlang->Release();
  if (answer.result == S_OK) {
    for (INT i = 0; i < std::clamp(count, 0, kMostGuesses); ++i) {
      answer.guesses.push_back({found[i].nCodePage, found[i].nDocPercent, found[i].nConfidence});
    }
  }
  return answer;
}

UINT SureCodePage(const MlangAnswer& answer) {
  if (answer.result != S_OK || answer.guesses.empty()) return 0;
  const auto best = std::max_element(
      answer.guesses.begin(), answer.guesses.end(),
      [](const CodePageGuess& a, const CodePageGuess& b) { return a.confidence < b.confidence; });
  int percent = 0;
  for (const CodePageGuess& guess : answer.guesses) {
    if (guess.code_page == best->code_page) {
      percent += guess.text_percent;
    } else if (guess.confidence >= best->confidence) {
      return 0;  // as likely another code page
    }
  }
  return percent > 50 ? best->code_page : 0;
}

std::string CharsetOf(const MlangAnswer& answer) {
  if (const UINT sure = ReadableCodePage(SureCodePage(answer)); sure != 0) {
    const std::string name = CharsetNameOf(sure);
    return name.empty() ? "cp" + std::to_string(sure) : name;
  }
  if (::GetACP() == CP_UTF8) return {};  // the text is not UTF-8: no answer
  // Spelt as the page's code page is, so that text in it goes into the page as it is.
  return ReadSystemLocale().code_page;
}

}  // namespace brenfold::platform

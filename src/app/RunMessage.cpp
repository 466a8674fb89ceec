#include "app/RunMessage.h"

#include <cstdio>

#include "app/Numbers.h"

namespace selvane {
namespace {

std::string Count(std::int64_t value) { return GroupedCount(value).toStdString(); }

constexpr const char* kSeeErrors = "\r\nPodrobnosti so na strani \"Napake\".";

// "0,42 s", "12,3 s", "2 min 05 s": a Slovenian reader's decimal comma.
std::string Duration(double seconds) {
  char text[32];
  if (seconds < 10)
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  else if (seconds < 60)
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  else
    std::snprintf(text, sizeof text, "%d min %02d s", static_cast<int>(seconds) / 60,
                  static_cast<int>(seconds) % 60);
  std::string result = text;
  for (char& c : result)
    if (c == '.') c = ',';
  return result;
}

}  // namespace

std::string VerifySentence(const TVerifyTally& v) {
  if (!v.Ran) return {};
  return "Preverjanje: ujemajočih se tabel " + Count(v.Matched) + ", različnih " +
         Count(v.Differing) + ".";
}

TRunMessage RunMessage(const TRunOutcome& o, const TVerifyTally& verify, bool stoppedByFailure) {
  if (o.SameDatabase) return {kSameDatabaseMessage, TMsgDlgType::mtError};
  TRunMessage message;
  const std::string verified = VerifySentence(verify);
  if (o.EverythingArrived() && !stoppedByFailure) {
    message.Text = "Prenos končan!";
    if (!verified.empty()) message.Text += "\r\n\r\n" + verified;
    if (verify.Differing > 0) {
      message.Text += kSeeErrors;
      message.Type = TMsgDlgType::mtWarning;
    }
    return message;
  }
  std::string text = stoppedByFailure ? "Prenos se je ustavil zaradi nepričakovane napake."
                     : o.Aborted      ? "Prenos prekinjen"
                                      : "Prenos končan, vendar ni prišlo vse.";
  text += "\r\n\r\nPrepisanih tabel: " + Count(o.TablesCopied) + " od " + Count(o.TablesTicked) +
          ", zapisov: " + Count(o.RecordsCopied) + ".";
  if (o.DatabasesNotOpened > 0)
    text += "\r\nNeodprtih banek podatkov: " + Count(o.DatabasesNotOpened) + ".";
  if (o.TablesRefused > 0) text += "\r\nNeprenesenih tabel: " + Count(o.TablesRefused) + ".";
  if (o.TablesFailed > 0)
    text += "\r\nTabel, prekinjenih zaradi napake: " + Count(o.TablesFailed) + ".";
  if (o.RecordsRefused > 0) text += "\r\nZavrnjenih zapisov: " + Count(o.RecordsRefused) + ".";
  if (o.ObjectsRefused > 0)
    text += "\r\nZavrnjenih ključev, indeksov in števcev: " + Count(o.ObjectsRefused) + ".";
  if (!verified.empty()) text += "\r\n" + verified;
  if (o.TablesRefused > 0 || o.TablesFailed > 0 || o.RecordsRefused > 0 || o.ObjectsRefused > 0 ||
      verify.Differing > 0 || stoppedByFailure)
    text += kSeeErrors;
  return {text, TMsgDlgType::mtWarning};
}

std::string RunStatusText(const TRunRecord& r) {
  const TRunOutcome& o = r.Outcome;
  std::string text = r.StartTime + "  " + r.Route + "\n";
  text += "  Tabele: prepisanih " + Count(o.TablesCopied) + " od " + Count(o.TablesTicked) +
          ", neprenesenih " + Count(o.TablesRefused) + ", prekinjenih zaradi napake " +
          Count(o.TablesFailed) + "\n";
  text += "  Zapisi: prepisanih " + Count(o.RecordsCopied) + ", zavrnjenih " +
          Count(o.RecordsRefused) + "\n";
  text += "  Trajanje: " + Duration(r.Seconds);
  if (r.Seconds > 0)
    text += " (" +
            Count(static_cast<std::int64_t>(static_cast<double>(o.RecordsCopied) / r.Seconds)) +
            " zapisov/s)";
  text += "\n";
  const std::string verified = VerifySentence(r.Verify);
  text +=
      "  " + (verified.empty() ? std::string("Preverjanje: ni bilo izbrano.") : verified) + "\n";
  // The box's lines on one: its headline ended as a sentence, the rest after it.
  std::string message;
  std::size_t start = 0;
  while (start <= r.Message.size()) {
    std::size_t end = r.Message.find("\r\n", start);
    if (end == std::string::npos) end = r.Message.size();
    const std::string line = r.Message.substr(start, end - start);
    if (!line.empty()) {
      if (!message.empty()) {
        if (std::string(".!:").find(message.back()) == std::string::npos) message += '.';
        message += ' ';
      }
      message += line;
    }
    start = end + 2;
  }
  text += "  " + message;
  return text;
}

}  // namespace selvane

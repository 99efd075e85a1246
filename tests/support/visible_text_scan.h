#pragma once
// Reads what a screen shows, as a user would, and finds the texts that do not
// belong on an Arabic screen:
//   - a Latin-only text the system wrote itself ("Scheduled", "Due:",
//     "AVAILABLE"): every Latin word of a text without Arabic letters must be
//     a clinical abbreviation (at most five capitals: "ICU", "ASA"), hold a
//     digit ("SpO2", "OT-1"), be a unit ("mg", "bpm") or come from the data
//     the test gave the screen (TextScanOptions::data); inside an Arabic
//     line, a word of the system's own English ("Male", "Patient", "Due");
//   - a raw key, a snake_case or UPPER_CASE word with an underscore
//     ("consultation_fee", "IN_USE");
//   - an ISO timestamp ("2026-12-17T08:00:00").
// And on an English screen, an Arabic text that is not data.
//
//   const auto findings = test::scanArabicScreen(screen, {.data = {u"Amoxicillin"_s}});
//   EXPECT_TRUE(findings.empty()) << test::describe(findings);
//
// Read: labels (rich text as plain text), buttons, check boxes, group box
// titles, tab texts, combo box items, line and text edits (their text and
// placeholder), spin box prefixes and suffixes, item views (cells and
// headers) and window titles, of every widget visible under `root`.
// Painted texts and tooltips are not read.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QWidget;

namespace hc::test {

struct VisibleText {
  QString text;
  QString where;  // "QLabel#patientName in PartogramScreen"
};

// Every non-empty text shown under `root` (root included), in widget order.
std::vector<VisibleText> visibleTexts(const QWidget& root);

struct TextScanOptions {
  // Texts of the data the screen shows as they come (names, drug and test
  // names): their Latin words are allowed.
  QStringList data;
};

struct TextFinding {
  QString rule;  // "latin", "raw key" or "iso time"
  QString text;
  QString where;
};

// The rules above applied to one text (the first rule that fails).
std::vector<QString> textFaults(const QString& text, const TextScanOptions& options = {});

std::vector<TextFinding> scanArabicScreen(const QWidget& root, const TextScanOptions& options = {});

// The English counterpart: a text holding an Arabic letter that no data text
// holds ("حساسية" on an English screen), a raw key or an ISO timestamp.
std::vector<QString> englishTextFaults(const QString& text, const TextScanOptions& options = {});

std::vector<TextFinding> scanEnglishScreen(const QWidget& root,
                                           const TextScanOptions& options = {});

// `text` without the bidi marks and isolates that the display forms add
// (core/i18n/display_text.h), for tests that compare shown texts.
QString withoutBidiMarks(QString text);

// One line per finding, for a test's failure message.
std::string describe(const std::vector<TextFinding>& findings);

}  // namespace hc::test

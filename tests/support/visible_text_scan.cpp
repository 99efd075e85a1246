/*
 * Finds text in a widget tree that does not suit the screen's language. collect walks the tree and
 * pairs each non-blank text with a description of its place; textFaults or englishTextFaults then
 * judges the text alone, and the scan functions join both into findings that describe prints. The
 * Arabic and English rules share the clean-up of bidi marks and addresses and the checks for
 * timestamps and raw keys. Texts listed in the options' data are excused, though each rule applies
 * them in its own way.
 */
#include "support/visible_text_scan.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>

namespace hc::test {
namespace {

using namespace Qt::StringLiterals;

// Class name plus object name when there is one, such as "QLabel#title".
QString widgetName(const QWidget& widget) {
  QString name = QString::fromLatin1(widget.metaObject()->className());
  if (!widget.objectName().isEmpty()) name += u'#' + widget.objectName();
  return name;
}

// The widget and the nearest named ancestors, so a finding can be found.
QString whereOf(const QWidget& widget, const QWidget& root) {
  QString where = widgetName(widget);
  int named = 0;
  // Unnamed ancestors are skipped, except the root, which ends the walk. A label in an unnamed
  // frame in "QWidget#card" under the root reads "QLabel in QWidget#card in" and then the root's
  // name.
  for (const QWidget* up = widget.parentWidget(); up && named < 2; up = up->parentWidget()) {
    if (up->objectName().isEmpty() && up != &root) continue;
    where += u" in "_s + widgetName(*up);
    ++named;
    if (up == &root) break;
  }
  return where;
}

// Rich text is reduced to what the reader sees; otherwise tag names and attributes would be taken
// for Latin words. AutoText labels go through Qt's own guess, as they do when the label is drawn.
QString plainLabelText(const QLabel& label) {
  const QString text = label.text();
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
  if (!rich) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

QString withoutMnemonics(QString text) {
  // A doubled ampersand stands for a literal one, so it is parked as a control character while the
  // single mnemonic markers are removed: "&Save && close" becomes "Save & close".
  text.replace(u"&&"_s, u"\x01"_s);
  text.remove(u'&');
  text.replace(u'\x01', u'&');
  return text;
}

// Reads display texts from the model, not the view, so rows scrolled out of sight count too. At
// most 500 rows are read under each parent.
void modelTexts(const QAbstractItemModel& model, const QModelIndex& parent, int depth,
                QStringList& out) {
  const int rows = std::min(model.rowCount(parent), 500);
  const int columns = model.columnCount(parent);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const QModelIndex index = model.index(row, column, parent);
      out << model.data(index, Qt::DisplayRole).toString();
      // Children hang under column 0, where Qt's tree views show them. Starting at depth 0, the
      // limit allows five levels (0 to 4), which also ends the recursion on a model that nests
      // without end.
      if (column == 0 && depth < 4 && model.hasChildren(index)) {
        modelTexts(model, index, depth + 1, out);
      }
    }
  }
}

// The branches are exclusive, so a base class must come after the derived classes that need their
// own handling. A widget of no listed type yields at most its window title, and its children are
// left to collect.
QStringList textsOf(const QWidget& widget) {
  QStringList texts;
  if (widget.isWindow()) texts << widget.windowTitle();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    texts << plainLabelText(*label);
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    texts << withoutMnemonics(button->text());
  } else if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    texts << withoutMnemonics(group->title());
  } else if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
    for (int i = 0; i < tabs->count(); ++i) texts << withoutMnemonics(tabs->tabText(i));
  } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
    // The items are read with the popup closed as well. An editable box can also hold typed text
    // that matches no item.
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    if (combo->isEditable()) texts << combo->currentText();
  } else if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
    // A combo box's or spin box's own editor is read through its owner.
    if (!qobject_cast<const QComboBox*>(widget.parentWidget()) &&
        !qobject_cast<const QAbstractSpinBox*>(widget.parentWidget())) {
      texts << line->text() << line->placeholderText();
    }
  } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
    texts << plain->toPlainText() << plain->placeholderText();
  } else if (const auto* edit = qobject_cast<const QTextEdit*>(&widget)) {
    texts << edit->toPlainText() << edit->placeholderText();
  } else if (const auto* spin = qobject_cast<const QSpinBox*>(&widget)) {
    // The number itself is not language, so only the texts around it or in place of it are read.
    texts << spin->prefix() << spin->suffix() << spin->specialValueText();
  } else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(&widget)) {
    // QDoubleSpinBox does not derive from QSpinBox, so it needs its own branch.
    texts << real->prefix() << real->suffix() << real->specialValueText();
  } else if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
    // QHeaderView is itself a QAbstractItemView, so this branch must precede the view branch;
    // otherwise the header would be read as cells and its titles missed.
    if (const QAbstractItemModel* model = header->model()) {
      const int sections = header->count();
      for (int i = 0; i < sections; ++i) {
        if (!header->isSectionHidden(i)) {
          texts << model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
        }
      }
    }
  } else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
    if (const QAbstractItemModel* model = view->model()) {
      modelTexts(*model, view->rootIndex(), 0, texts);
    }
  }
  return texts;
}

// Visits the widget first, then its children in order, so findings follow the widget tree.
void collect(const QWidget& widget, const QWidget& root, std::vector<VisibleText>& out) {
  // isVisibleTo asks whether the widget would show if the root were shown, so a root that is not
  // on screen can be scanned. A hidden widget takes its whole subtree with it.
  if (&widget != &root && !widget.isVisibleTo(&root)) return;
  for (const QString& text : textsOf(widget)) {
    if (!text.trimmed().isEmpty()) out.push_back({text, whereOf(widget, root)});
  }
  for (const QObject* child : widget.children()) {
    if (const auto* childWidget = qobject_cast<const QWidget*>(child)) {
      // A separate window (a dialog parented to the screen) is not part of it.
      if (!childWidget->isWindow()) collect(*childWidget, root, out);
    }
  }
}

bool isArabicLetter(QChar ch) {
  return ch.isLetter() && ch.script() == QChar::Script_Arabic;
}

bool isLatinLetter(QChar ch) {
  return ch.isLetter() && ch.script() == QChar::Script_Latin;
}

// Runs of Latin letters and digits that hold at least one Latin letter.
QStringList latinWords(const QString& text) {
  // A digit joins a word but does not make one: "T3 40 mg" gives "T3" and "mg". Any other
  // character ends the word, so "Walk-in" gives "Walk" and "in".
  QStringList words;
  QString word;
  bool hasLetter = false;
  const auto flush = [&] {
    if (hasLetter) words << word;
    word.clear();
    hasLetter = false;
  };
  for (const QChar ch : text) {
    if (isLatinLetter(ch) || (ch.isDigit() && ch.script() != QChar::Script_Arabic)) {
      word += ch;
      hasLetter = hasLetter || isLatinLetter(ch);
    } else {
      flush();
    }
  }
  // Keeps a word that runs to the end of the text.
  flush();
  return words;
}

// Units allowed in a line without Arabic letters, compared with exact case. "cmH" is what
// latinWords leaves of "cmH₂O", because a subscript is not a decimal digit.
const QSet<QString>& units() {
  static const QSet<QString> set{
      u"mg"_s,   u"kg"_s,  u"g"_s,    u"mL"_s,  u"ml"_s,  u"dL"_s, u"L"_s,  u"cm"_s,  u"mm"_s,
      u"mmHg"_s, u"bpm"_s, u"mmol"_s, u"µg"_s,  u"mcg"_s, u"IU"_s, u"U"_s,  u"min"_s, u"h"_s,
      u"hr"_s,   u"x"_s,   u"m"_s,    u"cmH"_s, u"uL"_s,  u"fL"_s, u"pg"_s, u"ng"_s,  u"mEq"_s};
  return set;
}

// Words of the system's own English texts that have no place inside an
// Arabic line ("31 سنة / Male", "المريض: Walk-in Patient").
const QSet<QString>& systemEnglishWords() {
  // Entries must be lower case, since textFaults lowers a word before looking it up, and single
  // words, since latinWords splits at spaces and hyphens.
  static const QSet<QString> set{
      u"male"_s,      u"female"_s,    u"patient"_s,     u"patients"_s,   u"from"_s,
      u"to"_s,        u"due"_s,       u"dr"_s,          u"status"_s,     u"pending"_s,
      u"scheduled"_s, u"completed"_s, u"cancelled"_s,   u"available"_s,  u"occupied"_s,
      u"vacant"_s,    u"reserved"_s,  u"maintenance"_s, u"cleaning"_s,   u"yes"_s,
      u"no"_s,        u"unknown"_s,   u"room"_s,        u"bed"_s,        u"ward"_s,
      u"active"_s,    u"inactive"_s,  u"admitted"_s,    u"discharged"_s, u"normal"_s,
      u"high"_s,      u"low"_s,       u"critical"_s,    u"routine"_s,    u"urgent"_s,
      u"planned"_s,   u"waiting"_s,   u"error"_s,       u"loading"_s,    u"search"_s,
      u"save"_s,      u"cancel"_s,    u"close"_s,       u"submit"_s,     u"confirm"_s,
      u"total"_s,     u"date"_s,      u"time"_s,        u"name"_s,       u"age"_s,
      u"gender"_s,    u"phone"_s,     u"notes"_s,       u"walk"_s,       u"none"_s};
  return set;
}

// Up to five characters with no lower-case letter; digits are accepted. "ICU" passes, "Save" and
// "SURGEON" do not.
bool isAbbreviation(const QString& word) {
  if (word.size() > 5) return false;
  for (const QChar ch : word) {
    if (ch.isLetter() && !ch.isUpper()) return false;
  }
  return true;
}

bool hasDigit(const QString& word) {
  for (const QChar ch : word) {
    if (ch.isDigit()) return true;
  }
  return false;
}

// The text without bidi marks, e-mail and web addresses (data whatever
// their words).
QString withoutMachineForms(const QString& shown) {
  static const QRegularExpression addresses(u"\\S+@\\S+|https?://\\S+"_s);
  // Bidi marks go first: a mark left inside a word would split it in latinWords.
  return withoutBidiMarks(shown).remove(addresses);
}

// The rules of both languages: an ISO timestamp, a raw key not from the data.
std::vector<QString> machineFormFaults(const QString& text, const TextScanOptions& options) {
  // A date alone passes; a date joined by "T" to hours and minutes is a fault.
  static const QRegularExpression iso(u"\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}"_s);
  // Matches words joined by underscores in one case throughout, such as "in_progress" or
  // "WALK_IN", but not "In_Progress". The look-arounds refuse a match that is part of a longer or
  // hyphenated token.
  static const QRegularExpression rawKey(
      u"(?<![\\w-])(?:[a-z][a-z0-9]*(?:_[a-z0-9]+)+|[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)(?![\\w-])"_s);
  std::vector<QString> faults;
  if (iso.match(text).hasMatch()) faults.push_back(u"iso time"_s);
  const QRegularExpressionMatch key = rawKey.match(text);
  if (key.hasMatch()) {
    bool fromData = false;
    // A key that appears anywhere inside a data text is taken as data.
    for (const QString& data : options.data) fromData = fromData || data.contains(key.captured());
    if (!fromData) faults.push_back(u"raw key"_s);
  }
  return faults;
}

}  // namespace

QString withoutBidiMarks(QString text) {
  static const QRegularExpression marks(u"[\u200E\u200F\u202A-\u202E\u2066-\u2069]"_s);
  return text.remove(marks);
}

std::vector<VisibleText> visibleTexts(const QWidget& root) {
  std::vector<VisibleText> texts;
  collect(root, root, texts);
  return texts;
}

std::vector<QString> textFaults(const QString& shown, const TextScanOptions& options) {
  const QString text = withoutMachineForms(shown);
  std::vector<QString> faults = machineFormFaults(text, options);
  QSet<QString> allowed;
  for (const QString& data : options.data) {
    // Data is allowed word by word and with exact case: the data "Male Ward" excuses "Male" and
    // "Ward" wherever they occur, but not "male".
    for (const QString& word : latinWords(data)) allowed.insert(word);
  }
  // Beside Arabic letters, only known system words count as faults, so drug or person names pass.
  // "31 سنة / Male" fails because "male" is listed.
  if (std::any_of(text.begin(), text.end(), isArabicLetter)) {
    for (const QString& word : latinWords(text)) {
      if (!allowed.contains(word) && systemEnglishWords().contains(word.toLower())) {
        faults.push_back(u"latin"_s);
        break;
      }
    }
  } else {
    for (const QString& word : latinWords(text)) {
      // Without Arabic letters, a Latin word needs an excuse: "BP 120 mmHg" passes as abbreviation
      // and unit, "Save" fails. One "latin" fault is enough, so the loop stops at the first.
      if (allowed.contains(word) || isAbbreviation(word) || hasDigit(word) ||
          units().contains(word)) {
        continue;
      }
      faults.push_back(u"latin"_s);
      break;
    }
  }
  return faults;
}

std::vector<TextFinding> scanArabicScreen(const QWidget& root, const TextScanOptions& options) {
  std::vector<TextFinding> findings;
  for (const VisibleText& shown : visibleTexts(root)) {
    // A text that breaks several rules gives one finding for each.
    for (const QString& rule : textFaults(shown.text, options)) {
      findings.push_back({rule, shown.text, shown.where});
    }
  }
  return findings;
}

std::vector<QString> englishTextFaults(const QString& shown, const TextScanOptions& options) {
  QString text = withoutMachineForms(shown);
  // Raw keys are checked while the data is still in the text, because machineFormFaults compares
  // whole keys with the data itself.
  std::vector<QString> faults = machineFormFaults(text, options);
  // Data is cut out as whole strings, so an Arabic patient name from the data is no fault, but
  // Arabic letters left over are.
  for (const QString& data : options.data) text.remove(data);
  if (std::any_of(text.begin(), text.end(), isArabicLetter)) faults.push_back(u"arabic"_s);
  return faults;
}

std::vector<TextFinding> scanEnglishScreen(const QWidget& root, const TextScanOptions& options) {
  std::vector<TextFinding> findings;
  for (const VisibleText& shown : visibleTexts(root)) {
    for (const QString& rule : englishTextFaults(shown.text, options)) {
      findings.push_back({rule, shown.text, shown.where});
    }
  }
  return findings;
}

// One indented line for each finding, ready for a test's failure message; empty when there are
// none.
std::string describe(const std::vector<TextFinding>& findings) {
  std::string out;
  for (const TextFinding& finding : findings) {
    out += "  " + finding.rule.toStdString() + ": \"" + finding.text.toStdString() + "\" (" +
           finding.where.toStdString() + ")\n";
  }
  return out;
}

}  // namespace hc::test

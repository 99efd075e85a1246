// The decision-support calculators and informed consent: the repository's two
// requests, and both sheets opened as the quick-action hub opens them and
// driven as a doctor would, against the loopback server.

#include "core/i18n/display_text.h"
#include "features/acute/data/cds_calculation.h"
#include "features/acute/ui/cds_calculators_dialog.h"
#include "features/acute/ui/consent_signature_dialog.h"

#include "specialty_tools_fixture.h"

#include "core/errors.h"
#include "core/network/error_kinds.h"
#include "features/practice/state/open_consultations.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/quick_actions/ui/hub_action_sets.h"
#include "support/log_capture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Checks the calculators and the consent form at two levels: the repository's requests and error
// rules first, then the real sheets, whose widgets are found by object name, filled in and
// clicked. The loopback server supplies each reply and records what arrived, so the tests compare
// both the text on screen and the bytes sent. A test sets the reply before it triggers the
// request, then waits for the dialog's finished signal or its state. The fixture's clock names the
// signature image, which makes file names predictable.
const QString kCdsPath = u"/api/specialties/cds/calculate/"_s;
// How the placeholder result looks on the sheet, one line per entry of the map, for a calculation
// the server did not answer.
const QStringList kPlaceholderLines{u"STATUS: calculated_offline"_s, u"SCORE: N/A"_s,
                                    u"RESULT: Review clinical manual"_s};

// --- the repository ------------------------------------------------------------------

class SpecialtyRepositoryTest : public test::SpecialtyToolsTest {};

// Runs the same calculation against six replies. Whatever goes wrong, the caller gets a map and no
// exception, so the sheet has something to show.
TEST_F(SpecialtyRepositoryTest, CalculateScoreAnswersTheServersMapOrThePlaceholder) {
  struct Case {
    const char* name;
    Reply reply;
    Json expected;
    // Number of warnings expected in the log. The placeholder alone does not imply one: a 200 with
    // another status or an empty body is answered quietly, while list data, an error status and a
    // lost connection are logged.
    int warnings;
  };
  const Json placeholder = SpecialtyClinicalRepository::cdsPlaceholderResult();
  const std::vector<Case> cases{
      {"success", Reply::success({{"egfr_value", 61.5}, {"ckd_stage", "G2"}}),
       Json{{"egfr_value", 61.5}, {"ckd_stage", "G2"}}, 0},
      {"success with list data", Reply::success(ServerJson::array({1, 2})), placeholder, 1},
      {"another status", Reply::json(200, {{"status", "pending"}, {"data", {{"x", 1}}}}),
       placeholder, 0},
      {"empty body", Reply::text(200, ""), placeholder, 0},
      {"error status", Reply::error(500, u"boom"_s), placeholder, 1},
      {"no answer", Reply::drop(), placeholder, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", kCdsPath, c.reply);
    // Created anew for each case, so the count starts at zero and warnings of an earlier case are
    // not included.
    test::LogCapture log;
    const Json result = test::await(repository()->calculateScore(
        u"CKD_EPI"_s, Json{{"creatinine", ""}, {"age", "68"}, {"gender", "F"}}));
    // Comparing the dumps as text makes the order of the keys and the form of the numbers count,
    // as in 61.5.
    EXPECT_EQ(result.dump(), c.expected.dump());
    const QStringList warnings = log.messages(LogLevel::warning);
    EXPECT_EQ(warnings.size(), c.warnings) << warnings.join(u'|').toStdString();
    if (c.warnings) {
      EXPECT_TRUE(warnings.front().startsWith(u"CDS Calculation server request failed: "_s));
    }
  }
  // The parameters are the same in each case, so the first request stands for the rest. The empty
  // creatinine must arrive as an empty string, not be dropped or turned into null.
  const auto sent = server.received("POST", kCdsPath);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(
      sent.front().json().dump(),
      R"({"calculation_type":"CKD_EPI","parameters":{"creatinine":"","age":"68","gender":"F"}})");
}

// Each calculator picks its own fields from one shared set of inputs. Nothing is trimmed or
// converted: the age " 70 " keeps its spaces, numbers travel as strings, and a null creatinine
// becomes an empty string.
TEST(CdsCalculation, ParametersPerTypeInTheServersOrderAndAsTyped) {
  CdsInputs inputs;
  inputs.age = u" 70 "_s;
  inputs.creatinine = QString();
  EXPECT_EQ(cdsParameters(u"CHA2DS2_VASC"_s, inputs).dump(),
            R"({"age":" 70 ","gender":"M","chf":true,"hypertension":true,"stroke_tia":false,)"
            R"("vascular_disease":false,"diabetes":true})");
  EXPECT_EQ(cdsParameters(u"CKD_EPI"_s, inputs).dump(),
            R"({"creatinine":"","age":" 70 ","gender":"M"})");
  EXPECT_EQ(cdsParameters(u"MELD_NA"_s, inputs).dump(),
            R"({"bilirubin":"1.5","inr":"1.2","creatinine":"","sodium":"136"})");
  EXPECT_EQ(cdsParameters(u"BSA"_s, inputs).dump(), R"({"weight_kg":"75","height_cm":"172"})");
  // A result key is shown in capitals with its underscores turned into spaces, so score_band_value
  // with 4 reads "SCORE BAND VALUE: 4". Booleans appear as words and 1.9 keeps its one decimal.
  EXPECT_EQ(cdsResultLines(Json{{"score_band_value", 4}, {"ok", true}, {"bsa_m2", 1.9}}),
            (QStringList{u"SCORE BAND VALUE: 4"_s, u"OK: true"_s, u"BSA M2: 1.9"_s}));
}

// Covers the three outcomes of a consent submission: a sealed form, a refusal inside a 200 reply,
// and a patient id that cannot be used in a path.
TEST_F(SpecialtyRepositoryTest, ConsentGoesAsOneMultipartRequestAndOnlySuccessSeals) {
  const QString path = u"/api/specialties/consents/p/1/"_s;  // the decoded path
  server.on("POST", path, Reply::success({{"consent_id", 1}}));
  test::await(repository()->submitConsent(u"p/1"_s, u"Appendectomy"_s, u"Bleeding"_s,
                                          QByteArray("\x89PNG-bytes"), u"Huda Ali"_s));
  const auto sent = server.received("POST", path);
  ASSERT_EQ(sent.size(), 1);
  // The slash in the id "p/1" has to be sent as %2F. Left as it is, it would split the id into two
  // path segments and address another resource.
  EXPECT_EQ(sent.front().rawPath, "/api/specialties/consents/p%2F1/") << "one path segment";
  const QByteArray body = sent.front().body;
  // The file name carries the fixture clock's milliseconds, so the clock must not move between the
  // submission and this check. The image bytes must follow the part's headers unchanged.
  EXPECT_TRUE(body.contains("name=\"signature_image\"; filename=\"signature_" +
                            QByteArray::number(clock.nowMs()) +
                            ".png\"\r\nContent-Type: image/png\r\n\r\n\x89PNG-bytes"));

  // The HTTP status is 200 here, so the refusal can be recognised by the status field in the body
  // alone.
  server.on("POST", path, Reply::json(200, {{"status", "error"}, {"message", "Patient unknown"}}));
  std::exception_ptr failure;
  try {
    test::await(repository()->submitConsent(u"p/1"_s, u"x"_s, u"y"_s, QByteArray("png"), u"z"_s));
  } catch (...) {
    failure = std::current_exception();
  }
  ASSERT_TRUE(failure) << "a refusal is no seal";
  // The server's own reason has to survive inside the exception, because the sheet shows it to the
  // doctor.
  EXPECT_EQ(netErrorMessage(failure, false), u"Patient unknown"_s);
  // An id of ".." would be read as a step up in the path, and escaping leaves dots as they are, so
  // it is rejected before a request is built.
  EXPECT_THROW(SpecialtyClinicalRepository::consentPath(u".."_s), FormatError);
}

// --- the calculators sheet ---------------------------------------------------------

class CdsCalculatorsTest : public test::SpecialtyToolsTest {
 protected:
  CdsCalculatorsDialog* open() {
    openCdsCalculatorsSheet(&window);
    return shown<CdsCalculatorsDialog>();
  }
  // The forms sit in a stack and share object names such as cds_age and cdsSexPicker. Searching
  // from the current page finds the field on screen, where a search of the whole dialog could
  // return the same name from another form.
  static QWidget* page(CdsCalculatorsDialog* dialog) {
    return dialog->findChild<QStackedWidget*>(u"cdsInputPages"_s)->currentWidget();
  }
  template <typename T>
  static T* field(CdsCalculatorsDialog* dialog, const QString& name) {
    return page(dialog)->findChild<T*>(name);
  }
  // Selects by the type code stored as item data, which does not depend on the language of the
  // visible label or on the order of the entries.
  static void pick(CdsCalculatorsDialog* dialog, const QString& type) {
    auto* picker = dialog->findChild<QComboBox*>(u"cdsTypePicker"_s);
    picker->setCurrentIndex(picker->findData(type));
  }
  // Clicks the run button and returns once the calculation has ended. It is for runs that start
  // from an idle sheet; tests that look at the state in between click the button themselves.
  static void run(CdsCalculatorsDialog* dialog) {
    bool done = false;
    auto connection = QObject::connect(dialog, &CdsCalculatorsDialog::calculationFinished,
                                       [&done] { done = true; });
    dialog->findChild<QPushButton*>(u"cdsRunButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&done] { return done; }));
    // The dialog outlives this call, while the lambda refers to a local variable. Left connected,
    // the next run would write to a variable that no longer exists.
    QObject::disconnect(connection);
  }
  static QStringList lines(CdsCalculatorsDialog* dialog) {
    QStringList texts;
    for (QLabel* line : dialog->findChildren<QLabel*>(u"cdsResultLine"_s)) texts << line->text();
    return texts;
  }
  // Edits through the widget's own delete and key events, because setText does not emit textEdited
  // as a user's typing does. An empty text just clears the field.
  static void type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
  }
};

TEST_F(CdsCalculatorsTest, WithoutTheServerEveryCalculatorShowsThePlaceholder) {
  server.on("POST", kCdsPath, Reply::drop());
  auto* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // isVisibleTo asks whether the card would show if the dialog did, so the answer does not depend
  // on the window being on screen.
  EXPECT_FALSE(dialog->findChild<QWidget*>(u"cdsResultCard"_s)->isVisibleTo(dialog));
  // One sheet serves all the calculators in turn, so lines left over from the previous run would
  // make the list longer than three and fail the comparison.
  for (const CdsCalculationType& calculator : cdsCalculationTypes()) {
    SCOPED_TRACE(calculator.value.toStdString());
    pick(dialog, calculator.value);
    run(dialog);
    EXPECT_EQ(lines(dialog), kPlaceholderLines);
    EXPECT_TRUE(dialog->findChild<QWidget*>(u"cdsResultCard"_s)->isVisibleTo(dialog));
    // A failed run must release the button again, otherwise the doctor could not retry.
    EXPECT_TRUE(dialog->findChild<QPushButton*>(u"cdsRunButton"_s)->isEnabled());
  }
  EXPECT_TRUE(messages->texts().isEmpty()) << "server failures are no errors on screen";
}

// Follows one sheet through two runs to show which state is shared between the forms, when the old
// result disappears, and that a second start during a run has no effect.
TEST_F(CdsCalculatorsTest, TheSexChosenIsShownAndSentByCkdEpiAndEmptyFieldsGoAsTyped) {
  server.on("POST", kCdsPath, Reply::success({{"egfr_value", 58.2}, {"ckd_stage", "G3a"}}));
  auto* dialog = open();
  auto* sex = field<QComboBox>(dialog, u"cdsSexPicker"_s);
  sex->setCurrentIndex(sex->findData(u"F"_s));
  // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
  // the test emits it itself.
  Q_EMIT sex->activated(sex->currentIndex());
  field<QCheckBox>(dialog, u"cdsFlag"_s)->click();  // congestive heart failure off
  run(dialog);
  EXPECT_EQ(lines(dialog), (QStringList{u"EGFR VALUE: 58.2"_s, u"CKD STAGE: G3a"_s}));

  pick(dialog, u"CKD_EPI"_s);
  EXPECT_EQ(lines(dialog).size(), 2) << "the last result stays until the next run";
  // Looked up again after the switch, because the page on screen is now another one. It must show
  // the F chosen on the previous form, as that is the value the request will carry.
  auto* ckdSex = field<QComboBox>(dialog, u"cdsSexPicker"_s);
  ASSERT_NE(ckdSex, nullptr) << "the sex that is sent is shown";
  EXPECT_EQ(ckdSex->currentText(), genderLabel(u"F", currentLanguageCode()));
  type(field<QLineEdit>(dialog, u"cds_creatinine"_s), QString());
  type(field<QLineEdit>(dialog, u"cds_age"_s), u"71"_s);
  // The delay of 100 ms keeps the run open long enough to check the cleared result and the
  // disabled button and to try a second start.
  server.on("POST", kCdsPath, Reply::success({{"egfr_value", 40}}).after(100ms));
  dialog->findChild<QPushButton*>(u"cdsRunButton"_s)->click();
  EXPECT_TRUE(lines(dialog).isEmpty()) << "a run clears the last result first";
  EXPECT_FALSE(dialog->findChild<QPushButton*>(u"cdsRunButton"_s)->isEnabled());
  dialog->calculateClinicalScore();  // ignored while running
  // Polls the state instead of calling run(), which would click the button once more.
  ASSERT_TRUE(test::waitUntil([dialog] { return !dialog->isCalculating(); }));
  EXPECT_EQ(lines(dialog), QStringList{u"EGFR VALUE: 40"_s});

  // Age and creatinine are shared: the MELD-Na form shows the creatinine typed above.
  pick(dialog, u"MELD_NA"_s);
  EXPECT_EQ(field<QLineEdit>(dialog, u"cds_creatinine"_s)->text(), QString());
  pick(dialog, u"CHA2DS2_VASC"_s);
  EXPECT_EQ(field<QLineEdit>(dialog, u"cds_age"_s)->text(), u"71"_s);

  const auto sent = server.received("POST", kCdsPath);
  // The first run and the delayed one make two requests. A third would mean that the call made
  // during the calculation was not ignored.
  ASSERT_EQ(sent.size(), 2);
  // Records what was on screen at the first run: F instead of the default M, and chf false after
  // the click, with the other flags at their defaults.
  EXPECT_EQ(sent[0].json()["parameters"].dump(),
            R"({"age":"68","gender":"F","chf":false,"hypertension":true,"stroke_tia":false,)"
            R"("vascular_disease":false,"diabetes":true})");
  EXPECT_EQ(
      sent[1].json().dump(),
      R"({"calculation_type":"CKD_EPI","parameters":{"creatinine":"","age":"71","gender":"F"}})");
}

// Closes the sheet while its request is under way. The late reply must not touch the deleted
// dialog or raise a message.
TEST_F(CdsCalculatorsTest, AReplyAfterClosingChangesNothingAndANewSheetStartsAfresh) {
  server.on("POST", kCdsPath, Reply::success({{"score", 3}}).after(150ms));
  auto* dialog = open();
  type(field<QLineEdit>(dialog, u"cds_age"_s), u"80"_s);
  dialog->findChild<QPushButton*>(u"cdsRunButton"_s)->click();
  BottomSheet::dismissOf(dialog);
  // Makes sure the request has reached the server before the sheet is destroyed; without it the
  // test might pass because nothing was ever sent.
  ASSERT_TRUE(server.waitForRequests(1));
  flushDeletes();
  QTest::qWait(300);  // the reply (150 ms) arrives for a sheet that is gone
  EXPECT_TRUE(messages->texts().isEmpty());
  dialog = open();
  // The 80 typed before is gone and the default 68 is back, so the inputs belong to the sheet and
  // do not outlive it.
  EXPECT_EQ(field<QLineEdit>(dialog, u"cds_age"_s)->text(), u"68"_s);
  EXPECT_FALSE(dialog->result().has_value());
}

// --- the consent sheet -------------------------------------------------------------

class ConsentTest : public test::SpecialtyToolsTest {
 protected:
  // Withdraws the visit before its owner is destroyed, since openConsultations() is reached
  // through a global function and could otherwise carry visit 7 into the next test.
  void TearDown() override {
    if (owner) {
      openConsultations().detach(7, owner.get());
      owner.reset();
    }
    test::SpecialtyToolsTest::TearDown();
  }
  ConsentSignatureDialog* openFor(const QString& patientId) {
    openConsentSheet(&window, patientId);
    return shown<ConsentSignatureDialog>();
  }
  // A drag over the pad through `points`.
  static void stroke(SignaturePad* pad, const std::vector<QPointF>& points) {
    const auto send = [pad](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, pad->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(pad, &event);
    };
    send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
    for (const QPointF& at : points) send(QEvent::MouseMove, at, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
  }
  static void seal(ConsentSignatureDialog* dialog) {
    dialog->findChild<QPushButton*>(u"consentSealButton"_s)->click();
  }
  static void waitFor(ConsentSignatureDialog* dialog) {
    bool done = false;
    QObject::connect(dialog, &ConsentSignatureDialog::submissionFinished, [&done] { done = true; });
    ASSERT_TRUE(test::waitUntil([&done] { return done; }));
  }
  // Lists signature images in the system's temporary folder. Other programs use that folder too,
  // so tests compare the list before and after instead of expecting it to be empty.
  static QStringList signatureFiles() {
    return QDir(QDir::tempPath()).entryList({u"consent_sig_*"_s, u"signature_*.png"_s});
  }
  // The names of the multipart parts, in order.
  static QStringList partNames(const QByteArray& body) {
    QStringList names;
    static const QRegularExpression name(u"form-data; name=\"([^\"]+)\""_s);
    auto it = name.globalMatch(QString::fromUtf8(body));
    while (it.hasNext()) names << it.next().captured(1);
    return names;
  }
  // Reads the value between the blank line after the part's name and the next boundary. This suits
  // plain text fields; the image part has a file name after its name and does not match the
  // marker.
  static QString part(const QByteArray& body, const QString& name) {
    const QByteArray marker = "name=\"" + name.toUtf8() + "\"\r\n\r\n";
    const qsizetype from = body.indexOf(marker) + marker.size();
    return QString::fromUtf8(body.mid(from, body.indexOf("\r\n--", from) - from));
  }
  // Visit 7 open in a workspace, for patient "pat-77".
  void openVisit7() {
    owner = std::make_unique<QObject>();
    openConsultations().attach(7, owner.get(), [] {});
    openConsultations().publish(owner.get(), OpenConsultation{.appointmentId = 7,
                                                              .recordId = 70,
                                                              .patientId = u"pat-77"_s,
                                                              .patientName = u"Salem Ali"_s});
  }

  // Stands for the workspace that holds visit 7. It stays null in tests that open no visit, and
  // TearDown then has nothing to detach.
  std::unique_ptr<QObject> owner;
};

// Checks the pad's data, the picture drawn from it and the refusal of an empty pad. Without the
// break between strokes, a line would join the end of one to the start of the next and falsify the
// signature.
TEST_F(ConsentTest, ClearedPadIsRefusedAndTwoStrokesStayApart) {
  auto* dialog = openFor(u"p1"_s);
  ASSERT_NE(dialog, nullptr);
  // The sheet speaks the interface's language (Arabic here).
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"consentIntervention"_s)->text(),
            ConsentSignatureDialog::defaultIntervention().ar);
  // A patient without an open visit: the signer is typed, never a placeholder.
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"consentSigner"_s)->text(), QString());
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"consentType"_s)->text(), u"جراحة كبرى"_s);
  SignaturePad* pad = dialog->pad();
  stroke(pad, {{20, 40}, {50, 40}, {80, 40}});
  stroke(pad, {{200, 40}, {230, 40}, {260, 40}});
  // Each stroke leaves its three points and a break, so two strokes make 2 x 4 = 8 entries and the
  // first break is at index 3.
  ASSERT_EQ(pad->points().size(), 8u);
  EXPECT_FALSE(pad->points()[3].has_value()) << "the first stroke ends in a break";

  const std::optional<QByteArray> png = renderSignaturePng(*pad);
  ASSERT_TRUE(png.has_value());
  const QImage image = QImage::fromData(*png, "PNG");
  // The image has three times the pad's width and height, so a pad position is multiplied by 3 to
  // find its pixel: (50, 40) is read at (150, 120).
  ASSERT_EQ(image.size(), pad->size() * 3);
  EXPECT_LT(qGray(image.pixel(50 * 3, 40 * 3)), 100) << "ink on the first stroke";
  EXPECT_LT(qGray(image.pixel(230 * 3, 40 * 3)), 100) << "ink on the second stroke";
  // These positions lie between the end of the first stroke at x 80 and the start of the second at
  // x 200, on the same height, where a joining line would run.
  for (const int x : {100, 140, 180}) {
    EXPECT_EQ(image.pixel(x * 3, 40 * 3), qRgb(255, 255, 255)) << "no segment between strokes";
  }

  dialog->findChild<QPushButton*>(u"consentClearButton"_s)->click();
  EXPECT_TRUE(pad->points().empty());
  seal(dialog);
  EXPECT_EQ(messages->texts(), QStringList{ConsentSignatureDialog::missingSignatureText().ar});
  EXPECT_EQ(shown<ConsentSignatureDialog>(), dialog);
  // Gives a request started by mistake the chance to go out before the server's record is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received().isEmpty());
}

// Takes one form through three attempts: lost connection, refusal, success. The first two must
// leave the sheet open with its entries, so the patient need not sign again.
TEST_F(ConsentTest, FieldsGoInOrderTrimmedAndNoSignatureIsLeftBehind) {
  const QStringList before = signatureFiles();
  server.on("POST", "/api/specialties/consents/p1/", Reply::drop());
  auto* dialog = openFor(u"p1"_s);
  dialog->findChild<QLineEdit*>(u"consentIntervention"_s)
      ->setText(u"  Laparoscopic Appendectomy "_s);
  dialog->findChild<QLineEdit*>(u"consentSigner"_s)->setText(u" Huda Saleh  "_s);
  dialog->findChild<QPlainTextEdit*>(u"consentRisks"_s)->setPlainText(u"\n Bleeding, SSI \n"_s);
  stroke(dialog->pad(), {{20, 20}, {120, 90}});

  // Offline: the shared failure text, the sheet and its entries stay.
  seal(dialog);
  // The button is locked as soon as the submission starts, which keeps a double click from filing
  // the consent twice.
  EXPECT_FALSE(dialog->findChild<QPushButton*>(u"consentSealButton"_s)->isEnabled());
  waitFor(dialog);
  EXPECT_EQ(shown<ConsentSignatureDialog>(), dialog);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_FALSE(messages->last().text.isEmpty());
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The two points of the stroke and its break are still there after the failure.
  EXPECT_EQ(dialog->pad()->points().size(), 3u);
  EXPECT_TRUE(dialog->findChild<QPushButton*>(u"consentSealButton"_s)->isEnabled());

  // A refusal shows the server's reason and is no seal.
  server.on("POST", "/api/specialties/consents/p1/",
            Reply::error(400, u"Consent already on file"_s));
  seal(dialog);
  waitFor(dialog);
  EXPECT_EQ(messages->last().text, u"Consent already on file"_s);
  EXPECT_EQ(shown<ConsentSignatureDialog>(), dialog);

  server.on("POST", "/api/specialties/consents/p1/", Reply::success({{"consent_id", 9}}));
  // Moves the clock so that the last image gets a file name of its own; the check of the name
  // further down uses the new time.
  clock.advance(5s);
  seal(dialog);
  waitFor(dialog);
  flushDeletes();
  EXPECT_EQ(shown<ConsentSignatureDialog>(), nullptr);
  EXPECT_EQ(messages->last().text, ConsentSignatureDialog::sealedText().ar);
  EXPECT_EQ(messages->last().background, successMessageColor());

  const auto sent = server.received("POST", "/api/specialties/consents/p1/");
  ASSERT_GE(sent.size(), 3) << "the transport may send a dropped request again";
  const QByteArray body = sent.back().body;
  // The order of the parts is checked as well as their names, with the image last.
  EXPECT_EQ(partNames(body),
            (QStringList{u"procedure_name"_s, u"consent_type"_s, u"specific_risks_disclosed"_s,
                         u"signer_name"_s, u"signature_image"_s}));
  EXPECT_EQ(part(body, u"procedure_name"_s), u"Laparoscopic Appendectomy"_s);
  // The field shows a label in the interface's language, but the request carries the
  // language-independent code.
  EXPECT_EQ(part(body, u"consent_type"_s), u"major_surgery"_s);
  EXPECT_EQ(part(body, u"specific_risks_disclosed"_s), u"Bleeding, SSI"_s);
  EXPECT_EQ(part(body, u"signer_name"_s), u"Huda Saleh"_s);
  EXPECT_TRUE(
      body.contains("filename=\"signature_" + QByteArray::number(clock.nowMs()) + ".png\""));
  EXPECT_NE(sent.front().body, body) << "each attempt sends a new image file";
  EXPECT_EQ(signatureFiles(), before) << "the signature never goes through the temporary folder";
}

// Opens the consent from its hub tile twice, first with no visit open and then with visit 7 open.
// The appointment number 7 must not be used in place of a patient id.
TEST_F(ConsentTest, FromTheHubTheConsentGoesToTheOpenVisitsPatient) {
  server.on("POST", "/api/specialties/consents/pat-77/", Reply::success({{"consent_id", 1}}));
  const auto tiles = hubActionsFor(7, u"/doctor/workspace/7"_s, false, u"DOCTOR"_s);
  const auto consentTile = std::find_if(tiles.begin(), tiles.end(), [](const HubAction& tile) {
    return tile.label == u"Digital Informed Consent"_s;
  });
  ASSERT_NE(consentTile, tiles.end());

  // Visit 7 is not open here: nothing is filed, least of all against "7".
  consentTile->run(HubTileContext{&window, {}});
  auto* dialog = shown<ConsentSignatureDialog>();
  ASSERT_NE(dialog, nullptr);
  // Signed before sealing, so that the refusal can come from the missing patient and not from an
  // empty pad.
  stroke(dialog->pad(), {{20, 20}, {120, 90}});
  seal(dialog);
  EXPECT_EQ(messages->texts(), QStringList{ConsentSignatureDialog::noPatientText().ar});
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received().isEmpty());
  BottomSheet::dismissOf(dialog);
  flushDeletes();

  openVisit7();
  consentTile->run(HubTileContext{&window, {}});
  // The first sheet was deleted by flushDeletes, so the pointer has to be fetched again. The
  // signer is now filled in from the published visit.
  dialog = shown<ConsentSignatureDialog>();
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"consentSigner"_s)->text(), u"Salem Ali"_s);
  stroke(dialog->pad(), {{20, 20}, {120, 90}});
  seal(dialog);
  waitFor(dialog);
  EXPECT_EQ(server.received("POST", "/api/specialties/consents/pat-77/").size(), 1);
  // Counting the requests to all paths also shows that the earlier refused attempt sent nothing.
  EXPECT_EQ(server.received().size(), 1);
}

}  // namespace
}  // namespace hc

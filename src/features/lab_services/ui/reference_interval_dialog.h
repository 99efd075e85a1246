#pragma once
// The interval dialog of the test dictionary: the gender it applies to, the
// normal range, the panic thresholds and the ages in days, posted as a new
// interval of the analyte (intervalBody, analyte_dictionary.h).
//
//   openReferenceIntervalDialog(screen, repository, analyte, isArabicUi(), reload);
//
// It opens on the analyte's first interval, else on 70-110 with panic 40
// and 400 for both genders, and always on the ages 0 to 43800 days. The
// checks run in order and the first that fails is shown for 4 s (amber for
// unreadable numbers or ages, red for a range the wrong way round); nothing
// is sent then. Success closes the dialog, runs `saved` and reports it in
// green; a failure keeps the dialog and shows "Error: <text>" in red.

#include "core/json.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace hc {

class LabServicesRepository;
struct IntervalDraft;

class ReferenceIntervalDialog : public QWidget {
  Q_OBJECT
 public:
  ReferenceIntervalDialog(std::shared_ptr<LabServicesRepository> repository, Json analyte,
                          bool arabic, std::function<void()> saved, QWidget* parent = nullptr);
  ~ReferenceIntervalDialog() override;

  bool isSaving() const { return saving_; }
  IntervalDraft draft() const;

  // "SAVE INTERVAL".
  void saveReferenceInterval();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLineEdit* numberField(const QString& objectName, const QString& text);
  bool stillShown() const;

  std::shared_ptr<LabServicesRepository> repository_;
  Json analyte_;
  bool arabic_;
  std::function<void()> saved_;
  QComboBox* gender_;
  QLineEdit* normalLow_;
  QLineEdit* normalHigh_;
  QLineEdit* panicLow_;
  QLineEdit* panicHigh_;
  QLineEdit* ageMin_;
  QLineEdit* ageMax_;
  QPushButton* save_;
  bool saving_ = false;
};

// Opens the dialog over `context` and returns at once.
void openReferenceIntervalDialog(QWidget* context,
                                 std::shared_ptr<LabServicesRepository> repository,
                                 const Json& analyte, bool arabic, std::function<void()> saved);

}  // namespace hc

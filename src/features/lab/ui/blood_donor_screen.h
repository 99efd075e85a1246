#pragma once
// The blood bank's pre-donation screening (route "/lis/blood-donors"): the
// donor's identity, date of birth and vital signs, sent for the server to
// decide eligibility; an accepted donor's donation is registered as a new
// ISBT-128 unit. The verdict shows in a panel under the form and as a
// message.
//
// Online only. The form keeps what was typed after each submission, so the
// same donor can be sent again; each submission gets its donor identifier
// from the clock's milliseconds. A name or national identifier left blank,
// or a vital sign or date that does not read, is refused with a message
// naming it and nothing is sent.

#include "core/bilingual.h"
#include "features/lab/data/lis_services_repository.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace hc {

class Clock;
class LabAppBar;
class Router;
class SheetActionButton;

class BloodDonorScreen : public QWidget {
  Q_OBJECT
 public:
  // `clock` gives the donor identifiers and must outlive the screen.
  BloodDonorScreen(std::shared_ptr<LisServicesRepository> repository, Clock& clock,
                   Router* router = nullptr, QWidget* parent = nullptr);

  bool isSubmitting() const { return submitting_; }
  const std::optional<DonorScreeningResult>& result() const { return result_; }

  // Validates and sends the form. Never throws.
  QCoro::Task<> submitDonorScreening();

  static const Bilingual& titleText();
  // The refusal for a field that does not read.
  static QString invalidFieldText(DonorField field, bool arabic);

 private:
  DonorScreeningForm form() const;
  void retranslate();
  void showResult();
  // A label whose words follow the language.
  QLabel* caption(const Bilingual& text, QWidget* parent);

  std::shared_ptr<LisServicesRepository> repository_;
  Clock& clock_;
  bool submitting_ = false;
  std::optional<DonorScreeningResult> result_;

  LabAppBar* bar_;
  QLineEdit* name_;
  QLineEdit* nationalId_;
  QLineEdit* phone_;
  QComboBox* bloodGroup_;
  QComboBox* gender_;
  QLineEdit* birth_;
  QLineEdit* haemoglobin_;
  QLineEdit* weight_;
  QLineEdit* systolic_;
  QLineEdit* diastolic_;
  QLineEdit* pulse_;
  SheetActionButton* submit_;
  QVBoxLayout* resultSlot_;
  QWidget* resultPanel_ = nullptr;
  std::vector<std::pair<QLabel*, Bilingual>> captions_;
};

}  // namespace hc

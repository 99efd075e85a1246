#pragma once
// The image classifier of microscope frames (route "/lis/ai-vision"): the
// sample type (a peripheral blood smear or a urine sediment), a frame chosen
// from disk, "RUN AI INFERENCE" and the classifier's report (a summary line
// over the whole reply as indented JSON).
//
// Online only through LabServicesRepository; nothing is kept. Choosing
// another frame or sample type clears the report. A failed run keeps the
// frame and the earlier report and shows "Vision analysis error: " with
// netErrorMessage in Arabic, whatever the language (the server's and the
// mapper's text as the laboratory reads it). A reply after the screen
// closed is dropped.

#include "core/json.h"

#include <QImage>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace hc {

class LabServicesRepository;
class ProgressSpinner;
struct LabServicesBar;

// A box that shows an image scaled to cover it (the overflow cut away, the
// middle kept) inside rounded corners, or its placeholder (an icon over a
// text) while it has none.
class CoverImagePreview : public QWidget {
  Q_OBJECT
 public:
  CoverImagePreview(double radius, QWidget* parent = nullptr);

  void setImage(QImage image);
  const QImage& image() const { return image_; }
  void setPlaceholder(const QString& icon, const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double radius_;
  QImage image_;
  QString icon_;
  QString text_;
};

class AiMicroscopyScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AiMicroscopyScreen(std::shared_ptr<LabServicesRepository> repository,
                              QWidget* parent = nullptr);
  ~AiMicroscopyScreen() override;

  // "blood_smear" or "urinalysis_sediment".
  const QString& sampleType() const { return sampleType_; }
  const std::optional<QString>& imagePath() const { return imagePath_; }
  bool isAnalysing() const { return analysing_; }
  const std::optional<Json>& result() const { return result_; }

  // Sets the sample type and clears the report.
  void chooseSampleType(const QString& type);
  // Never throws.
  QCoro::Task<> pickMicroscopyFrame();
  QCoro::Task<> runMicroscopyInference();

 private:
  void render();

  std::shared_ptr<LabServicesRepository> repository_;
  QString sampleType_ = QStringLiteral("blood_smear");
  std::optional<QString> imagePath_;
  bool analysing_ = false;
  std::optional<Json> result_;

  std::unique_ptr<LabServicesBar> bar_;
  QAbstractButton* bloodSmear_;
  QAbstractButton* sediment_;
  CoverImagePreview* preview_;
  QPushButton* choose_;
  QPushButton* run_;
  ProgressSpinner* runSpinner_;
  QLabel* reportHeading_;
  QWidget* reportCard_;
  QLabel* summary_;
  QLabel* json_;
};

// The report's summary line for `sampleType`: "Pattern: " with the
// "predominant_pattern" of the reply's "rbc_morphology" object (else
// "Evaluation Complete") for a blood smear, "Sediment: " with
// "sediment_summary" (else "Evaluation complete") for a sediment.
QString microscopySummary(const QString& sampleType, const Json& result, bool arabic);

}  // namespace hc

#pragma once
// Prints a specimen tube's barcode label again on the thermal label printer.
//
// Opened through the shell's openTubeLabelReprintSheet(context, barcode,
// specimenId): from the accession station's tube card with the tube's
// barcode. The label comes from the server and goes to the printer as
// ESC/POS (AccessionRepository::printTubeLabel). A printed label, or a
// missing printer, closes the sheet with a message; a refusal of the server
// keeps it open silently and a failure keeps it open with the failure. The
// sheet may be dismissed while printing: the print then ends unseen. Its
// texts are English in both languages, save the printer message.

#include "core/bilingual.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace hc {

class AccessionRepository;

class TubeLabelReprintSheet : public QWidget {
  Q_OBJECT
 public:
  TubeLabelReprintSheet(std::shared_ptr<AccessionRepository> repository, qint64 specimenId,
                        const QString& barcode, QWidget* parent = nullptr);

  bool isPrinting() const { return printing_; }

  static const Bilingual& printedText();
  static const Bilingual& connectPrinterText();
  // The refusal shown when the hub names no specimen.
  static const Bilingual& noSpecimenText();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void print();
  void setPrinting(bool printing);
  bool stillShown() const;

  std::shared_ptr<AccessionRepository> repository_;
  qint64 specimenId_;
  QPushButton* printButton_;
  bool printing_ = false;
};

}  // namespace hc

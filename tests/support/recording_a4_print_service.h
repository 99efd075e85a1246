#pragma once
// An A4 print service that records the documents it is given; install it
// with ScopedA4PrintService or pass it in an A4PrintContext.

#include "core/print/a4_print_service.h"

#include <stdexcept>
#include <vector>

namespace hc::test {

class RecordingA4PrintService final : public A4PrintService {
 public:
  struct Job {
    QByteArray document;
    QString name;
  };

  // What printPdf answers (false: the user cancelled).
  bool answer = true;
  // printPdf throws while set.
  bool fails = false;

  std::vector<Job> jobs;

  QCoro::Task<bool> printPdf(QByteArray document, QString documentName) override {
    if (fails) throw std::runtime_error("the print system failed");
    jobs.push_back({std::move(document), std::move(documentName)});
    co_return answer;
  }
};

}  // namespace hc::test

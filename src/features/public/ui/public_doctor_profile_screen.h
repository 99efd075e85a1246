#pragma once
// "/public/doctors/:id": one doctor's public profile (picture, name,
// specialty, rating, experience, reviews, biography, sub-specialties, clinic
// and recent reviews) with "BOOK APPOINTMENT" fixed at the bottom, which
// opens the booking wizard ("/patient/book"). The profile comes from the
// directory's notifier, asked for after the first frame; until it arrives
// (also after a failure) a progress indicator stands in its place. The
// header is 250 px high and collapses to the bar as the page scrolls.
// A figure the profile lacks shows as the directory's cards show it: "0.0"
// for a rating, "0" for a count.

#include "core/json.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace hc {

class DoctorsDirectoryNotifier;
class Router;
struct DoctorsDirectoryState;

class PublicDoctorProfileScreen : public QWidget {
  Q_OBJECT
 public:
  PublicDoctorProfileScreen(Router& router, qint64 doctorId, QWidget* parent = nullptr);

  qint64 doctorId() const { return doctorId_; }
  // "loading" or "profile".
  QString shownPage() const;
  // The collapsing header (its height follows the page's scroll position).
  QWidget* header() const { return header_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const DoctorsDirectoryState& state);
  void buildProfile(const Json& profile);
  void collapseHeader();

  Router& router_;
  qint64 doctorId_;
  QPointer<DoctorsDirectoryNotifier> notifier_;
  bool arabic_;
  bool built_ = false;
  QStackedWidget* pages_ = nullptr;
  QWidget* profilePage_ = nullptr;
  QWidget* header_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace hc

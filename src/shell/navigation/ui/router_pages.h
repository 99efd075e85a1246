#pragma once
// The navigator's own pages: the placeholder for a screen that is not in this
// build, the not-found page and the error page. They show their texts in both
// languages.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace hc {

class Router;
struct Page;

// Says, in both languages, that the screen is not available in this version.
// The screen's name ("AccessionScreen") is the page's accessible name and the
// location its accessible description; neither is shown. A "Back" button
// closes the page when there is a page below it.
class ScreenPlaceholderPage : public QWidget {
  Q_OBJECT
 public:
  ScreenPlaceholderPage(Router& router, const Page& page, QWidget* parent = nullptr);
  // The same page for a target outside the route table (a feature dialog):
  // `location` is the line under the message; the "Back" button runs `onBack`
  // and is left out without one.
  ScreenPlaceholderPage(const QString& screenName, const QString& location,
                        std::function<void()> onBack, QWidget* parent = nullptr);

  const QString& screenName() const { return screenName_; }

 private:
  QString screenName_;
};

// The not-found and error pages: the message, the location and, for errors,
// what went wrong; a "Home" button goes to "/".
class RouterMessagePage : public QWidget {
  Q_OBJECT
 public:
  RouterMessagePage(Router& router, const Page& page, QWidget* parent = nullptr);
  // An error page for a screen whose factory failed.
  RouterMessagePage(Router& router, const Page& page, const QString& failure,
                    QWidget* parent = nullptr);

 private:
  void build(Router& router, const Page& page, bool error, const QString& detail);
};

}  // namespace hc

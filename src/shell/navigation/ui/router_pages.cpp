/*
 * Builds the pages the navigator shows when it has no screen widget: a placeholder for an
 * unregistered screen, and a message page for unknown locations and errors. Both are columns of
 * centred labels and buttons made by the shared helpers. Messages show both languages at once,
 * while button labels follow the current language. Buttons reach the router through a QPointer, so
 * a click after the router is gone does nothing.
 */
#include "shell/navigation/ui/router_pages.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

const Bilingual kNotAvailable{u"هذه الشاشة غير متاحة في هذا الإصدار."_s,
                              u"This screen is not available in this version."_s};
const Bilingual kBack{u"رجوع"_s, u"Back"_s};
const Bilingual kHome{u"الرئيسية"_s, u"Home"_s};
const Bilingual kScreenFailed{u"تعذّر فتح هذه الشاشة"_s, u"This screen could not be opened"_s};

QLabel* addLabel(QVBoxLayout* layout, const QString& objectName, const QString& text,
                 QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  return label;
}

// Arabic comes first, English on the next line. Since both are present, these labels need no
// update on a language switch.
QString bothLanguages(const Bilingual& text) {
  return text.ar + u'\n' + text.en;
}

// A button labelled in the current language.
QPushButton* addButton(QVBoxLayout* layout, const QString& objectName, const Bilingual& text,
                       QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  // The button is the context of the subscription, and the text is captured by value because the
  // caller's reference need not last until a later switch.
  followLanguage(button, [button, text] { button->setText(text.pick(currentLanguageCode())); });
  auto* row = new QHBoxLayout();
  row->addStretch();
  row->addWidget(button);
  row->addStretch();
  layout->addLayout(row);
  return button;
}

}  // namespace

// Turns a routed page into the general form below. Whether there is a Back button is settled here,
// once, by canPop() at construction; a page without a route gets an empty screen name.
ScreenPlaceholderPage::ScreenPlaceholderPage(Router& router, const Page& page, QWidget* parent)
    : ScreenPlaceholderPage(page.route ? page.route->screen : QString(), page.state.path,
                            router.canPop()
                                ? std::function<void()>([target = QPointer<Router>(&router)] {
                                    if (target) target->pop();
                                  })
                                : std::function<void()>(),
                            parent) {}

ScreenPlaceholderPage::ScreenPlaceholderPage(const QString& screenName, const QString& location,
                                             std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), screenName_(screenName) {
  setObjectName(u"screenPlaceholder"_s);
  // The screen's and the route's names are for tests and assistive tools,
  // not for the user.
  setAccessibleName(screenName_);
  setAccessibleDescription(location);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(16);
  layout->addStretch();
  auto* icon = new QLabel(this);
  icon->setObjectName(u"placeholderIcon"_s);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(
      materialIconPixmap(u"build", currentTheme().colors.subdued, 48, devicePixelRatioF()));
  layout->addWidget(icon);
  auto* message = addLabel(layout, u"placeholderMessage"_s, bothLanguages(kNotAvailable), this);
  applyTextStyle(message, TextRole::titleMedium, ColorRole::subdued);
  // An empty function means there is nowhere to go back to, so no button is made.
  if (onBack) {
    connect(addButton(layout, u"placeholderBack"_s, kBack, this), &QPushButton::clicked, this,
            std::move(onBack));
  }
  layout->addStretch();
}

// Any kind other than notFound is treated as an error and also shows page.detail.
RouterMessagePage::RouterMessagePage(Router& router, const Page& page, QWidget* parent)
    : QWidget(parent) {
  build(router, page, page.kind != PageKind::notFound, page.detail);
}

// The page itself is an ordinary screen page with no error message of its own, so a copy gets the
// general failure text. Its path is kept, so the location label still names the screen's address,
// and `failure` fills the detail label.
RouterMessagePage::RouterMessagePage(Router& router, const Page& page, const QString& failure,
                                     QWidget* parent)
    : QWidget(parent) {
  Page failed = page;
  failed.message = kScreenFailed;
  build(router, failed, true, failure);
}

// `error` selects the object name, which tells the two variants apart, and adds the detail label.
// The Home button replaces the location with "/" through go() rather than popping, so it works
// with no page below.
void RouterMessagePage::build(Router& router, const Page& page, bool error, const QString& detail) {
  setObjectName(error ? u"routerErrorPage"_s : u"notFoundPage"_s);
  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  addLabel(layout, u"routerMessage"_s, bothLanguages(page.message), this);
  addLabel(layout, u"routerLocation"_s, page.state.path, this);
  if (error) addLabel(layout, u"routerDetail"_s, detail, this);
  QPointer<Router> target(&router);
  connect(addButton(layout, u"routerHome"_s, kHome, this), &QPushButton::clicked, this, [target] {
    if (target) target->go(u"/"_s);
  });
  layout->addStretch();
}

}  // namespace hc

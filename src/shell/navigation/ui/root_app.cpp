#include "shell/navigation/ui/root_app.h"

#include "core/edition_profile.h"
#include "core/i18n/locale_notifier.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>

namespace hc {

RootApp::RootApp(RouterProvider& provider, const ScreenRegistry& registry,
                 NavigatorHost::ShellSlotFactory shellSlotFactory, QWidget* parent)
    : QWidget(parent),
      provider_(provider),
      registry_(registry),
      shellSlotFactory_(std::move(shellSlotFactory)),
      layout_(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("rootApp"));
  setWindowTitle(EditionProfile::current().nameEn);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  showRouter(provider_.router());
  connect(&provider_, &RouterProvider::routerReplaced, this,
          [this](Router* router) { showRouter(*router); });
  followLanguage(this, [this] { applyLanguage(currentLanguageCode()); });
}

RootApp::~RootApp() {
  // The navigator goes before anything the owner keeps beside the root.
  delete navigator_.data();
  if (toolkitTexts_) QCoreApplication::removeTranslator(toolkitTexts_);
}

void RootApp::showRouter(Router& router) {
  auto* next = new NavigatorHost(router, registry_, shellSlotFactory_, this);
  next->setObjectName(QStringLiteral("navigatorHost"));
  if (navigator_) {
    // The old pages may be the ones whose button changed the state.
    NavigatorHost* old = navigator_;
    delete layout_->replaceWidget(old, next);  // the layout hands back the old item
    old->hide();
    old->deleteLater();
  } else {
    layout_->addWidget(next);
  }
  navigator_ = next;
  if (isVisible()) next->show();
}

void RootApp::applyLanguage(const QString& languageCode) {
  const QLocale locale(languageCode == u"en" ? QLocale::English : QLocale::Arabic);
  QLocale::setDefault(locale);
  setLocale(locale);
  // The toolkit's own texts: Arabic from its translation catalogue, English built in.
  if (toolkitTexts_) {
    QCoreApplication::removeTranslator(toolkitTexts_);
    delete toolkitTexts_;
    toolkitTexts_ = nullptr;
  }
  if (languageCode == u"en") return;
  auto translator = std::make_unique<QTranslator>(this);
  if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    toolkitTexts_ = translator.release();
    QCoreApplication::installTranslator(toolkitTexts_);
  }
}

}  // namespace hc

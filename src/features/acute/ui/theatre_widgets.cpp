/*
 * Builds the bar at the top of a theatre screen, ties its back button to the router and hands the
 * empty title label to the caller to fill.
 */
#include "features/acute/ui/theatre_widgets.h"

#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/coloured_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

namespace hc {

using namespace Qt::StringLiterals;

// `title` must not be null, as it is written without a test.
QWidget* theatreAppBar(QWidget* screen, Router& router, const QString& titleObjectName,
                       QLabel** title) {
  const auto [bar, row] = makeColouredAppBar(u"theatreAppBar"_s, QColor(0x00, 0x88, 0xFE), screen);
  row->setContentsMargins(8, 0, 16, 0);
  row->setSpacing(4);
  auto* back = new QToolButton(bar);
  back->setObjectName(u"theatreBackButton"_s);
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  // Back points to the right in a right-to-left screen. The direction is read only now, so set it
  // on the screen before this call.
  back->setIcon(materialIcon(
      screen->layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  back->setCursor(Qt::PointingHandCursor);
  back->setVisible(router.canPop());
  // The guarded pointer makes a click after the router's end do nothing.
  QPointer<Router> target(&router);
  QObject::connect(back, &QToolButton::clicked, bar, [target] {
    if (target) target->pop();
  });
  row->addWidget(back);
  auto* label = new QLabel(bar);
  label->setObjectName(titleObjectName);
  label->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(label, Qt::white);
  row->addWidget(label, 1);
  *title = label;
  return bar;
}

}  // namespace hc

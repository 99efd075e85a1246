/*
 * Keeps the dialog factories and area openers by name and reads the loosely typed arguments passed
 * to them. The getters fall back on a default rather than throw, while a name registered twice
 * throws. Lookups return a pointer into the maps, or nullptr, which callers must test.
 */
#include "shell/quick_actions/ui/feature_dialog_registry.h"

#include "core/errors.h"

namespace hc {

qint64 DialogArguments::integer(const QString& name, qint64 fallback) const {
  bool ok = false;
  // A missing name and text such as "abc" both leave ok false; the text "12" reads as 12.
  const qint64 value = values.value(name).toLongLong(&ok);
  return ok ? value : fallback;
}

QString DialogArguments::text(const QString& name, const QString& fallback) const {
  // The fallback covers a missing name; a null value stored under it gives an empty text.
  return values.contains(name) ? values.value(name).toString() : fallback;
}

double DialogArguments::number(const QString& name, double fallback) const {
  bool ok = false;
  const double value = values.value(name).toDouble(&ok);
  return ok ? value : fallback;
}

bool DialogArguments::flag(const QString& name, bool fallback) const {
  return values.contains(name) ? values.value(name).toBool() : fallback;
}

QVariantMap DialogArguments::map(const QString& name) const {
  return values.value(name).toMap();
}

std::function<void()> DialogArguments::callback(const QString& name) const {
  const QVariant value = values.value(name);
  // The stored type must match exactly, so a lambda has to be wrapped in std::function first.
  if (value.metaType() != QMetaType::fromType<std::function<void()>>()) return {};
  return value.value<std::function<void()>>();
}

void FeatureDialogRegistry::addDialog(const QString& dialog, DialogFactory factory) {
  // Tested first because emplace would silently keep the old entry.
  if (dialogs_.count(dialog)) {
    throw StateError("the dialog " + dialog.toStdString() + " is registered already");
  }
  dialogs_.emplace(dialog, std::move(factory));
}

void FeatureDialogRegistry::addOpener(const QString& opener, AreaOpener run) {
  if (openers_.count(opener)) {
    throw StateError("the opener " + opener.toStdString() + " is registered already");
  }
  openers_.emplace(opener, std::move(run));
}

const DialogFactory* FeatureDialogRegistry::findDialog(const QString& dialog) const {
  const auto it = dialogs_.find(dialog);
  return it == dialogs_.end() ? nullptr : &it->second;
}

const AreaOpener* FeatureDialogRegistry::findOpener(const QString& opener) const {
  const auto it = openers_.find(opener);
  return it == openers_.end() ? nullptr : &it->second;
}

void FeatureDialogRegistry::clear() {
  dialogs_.clear();
  openers_.clear();
}

FeatureDialogRegistry& featureDialogRegistry() {
  static FeatureDialogRegistry registry;
  return registry;
}

}  // namespace hc

/*
 * Renders a JSON value as text, either compactly by recursion or as indented JSON.
 */
#include "features/lab_services/data/lab_reply_text.h"

namespace hc {

using namespace Qt::StringLiterals;

QString plainReplyText(const Json& value) {
  if (value.is_object()) {
    QStringList parts;
    for (const auto& [key, item] : value.items()) {
      parts << fromStd(key) + u": "_s + plainReplyText(item);
    }
    return u'{' + parts.join(u", "_s) + u'}';
  }
  if (value.is_array()) {
    QStringList parts;
    for (const Json& item : value) parts << plainReplyText(item);
    return u'[' + parts.join(u", "_s) + u']';
  }
  // Ends the recursion: what is neither a map nor a list has no children.
  return textFormQ(value);
}

QString indentedJsonText(const Json& value) {
  // The replace handler substitutes invalid UTF-8, where the default one would throw; the false
  // leaves non-ASCII letters unescaped.
  return fromStd(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

}  // namespace hc

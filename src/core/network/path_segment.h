#pragma once
// Identifiers inside request paths and route paths.
//
// Every path built from a record id, a route parameter or a deep link puts
// the identifier through pathSegment(), so that whatever the identifier holds
// it stays one segment of the path it was meant for:
//
//   co_await client.post(u"lis/quick/receive-all/"_s + pathSegment(requisition) + u'/');
//   router.push(u"/support/tickets/"_s + pathSegment(ticketId));
//
// Route parameters are percent-decoded when a route matches, so the screen
// gets the identifier back exactly as it was.

#include <QString>

namespace hc {

// `identifier` as one path segment: letters A-Z and a-z, digits, "-", "_"
// and "~" stay as they are; every other character, "." included, is written
// as the percent-encoding of its UTF-8 bytes ("a/b?c" -> "a%2Fb%3Fc",
// "ملف 1" -> "%D9%85%D9%84%D9%81%201"). Throws FormatError for "", "." and
// "..", which no encoding keeps from changing the path (an empty segment
// joins its neighbours, and the network layer turns an encoded dot back
// into a dot).
QString pathSegment(const QString& identifier);

}  // namespace hc

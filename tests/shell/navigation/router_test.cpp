/*
 * Covers the router from its smallest parts up: reading an integer from a path, cutting a location
 * down to its path, matching patterns, falling back for missing values, then whole navigation. A
 * location is normalised, passes the top-level redirect and the route's own one until nothing
 * moves it, and then gets its arguments. RouterTest supplies a small route table whose chains can
 * be counted by hand. Failed navigation ends as a page with a kind and a detail, not as an
 * exception, so the tests read currentPage().
 */
#include "shell/navigation/router.h"

#include "core/errors.h"
#include "core/network/path_segment.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <limits>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Reads blanks around the number, one sign and decimal or 0x digits, and gives nullopt for the
// rest instead of clamping. The range depends on the sign: 9223372036854775808 is one above the
// largest qint64 and is refused, but with a minus it is the smallest qint64 and is read. "1F"
// fails because hex needs the 0x prefix, and "007" is plain decimal 7, not octal.
TEST(RouteInteger, ReadsSignedDecimalAndHexAndRejectsTheRest) {
  constexpr auto max = std::numeric_limits<qint64>::max();
  constexpr auto min = std::numeric_limits<qint64>::min();
  const std::vector<std::pair<QString, std::optional<qint64>>> cases = {
      {u"42"_s, 42},
      {u"  42\t"_s, 42},
      {u"+7"_s, 7},
      {u"-7"_s, -7},
      {u"007"_s, 7},
      {u"0x1F"_s, 31},
      {u"0x1f"_s, 31},
      {u"-0x10"_s, -16},
      {u"9223372036854775807"_s, max},
      {u"-9223372036854775808"_s, min},
      {u"0x7FFFFFFFFFFFFFFF"_s, max},
      {u"-0x8000000000000000"_s, min},
      {u"9223372036854775808"_s, std::nullopt},
      {u"-9223372036854775809"_s, std::nullopt},
      {u"0x8000000000000000"_s, std::nullopt},
      {u"99999999999999999999999"_s, std::nullopt},
      {u""_s, std::nullopt},
      {u"  "_s, std::nullopt},
      {u"-"_s, std::nullopt},
      {u"0x"_s, std::nullopt},
      {u"abc"_s, std::nullopt},
      {u"x"_s, std::nullopt},
      {u"1.5"_s, std::nullopt},
      {u"1 2"_s, std::nullopt},
      {u"12abc"_s, std::nullopt},
      {u"1F"_s, std::nullopt},
      {u"--1"_s, std::nullopt},
      {u"\u0663"_s, std::nullopt},  // an Arabic-Indic digit
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parseRouteInteger(text), expected) << text.toStdString();
  }
}

// The query and fragment go before the trailing slashes: "/lis/qc/?tab=2#top" is cut to "/lis/qc/"
// and then to "/lis/qc". The other way round the slash would stay. What is left empty becomes "/",
// so a path is never empty.
TEST(LocationPath, DropsQueryFragmentAndTrailingSlashes) {
  const std::vector<std::pair<QString, QString>> cases = {
      {u""_s, u"/"_s},
      {u"/"_s, u"/"_s},
      {u"//"_s, u"/"_s},
      {u"/reception/tv/"_s, u"/reception/tv"_s},
      {u"/lis/qc?tab=2"_s, u"/lis/qc"_s},
      {u"/lis/qc/?tab=2#top"_s, u"/lis/qc"_s},
      {u"/lis/qc#top"_s, u"/lis/qc"_s},
      {u"?x=1"_s, u"/"_s},
  };
  for (const auto& [location, path] : cases) {
    EXPECT_EQ(normalizeLocationPath(location), path) << location.toStdString();
  }
}

TEST(RoutePattern, MatchesWholePathsAndDecodesParameters) {
  const RoutePattern nursing(u"/hospital/nursing-terminal/:admissionId/:patientName"_s);
  EXPECT_EQ(nursing.parameterNames(), (QStringList{u"admissionId"_s, u"patientName"_s}));

  auto params = nursing.match(u"/hospital/nursing-terminal/5/Ahmed%20Ali"_s);
  ASSERT_TRUE(params);
  EXPECT_EQ((*params)[u"admissionId"_s], u"5"_s);
  EXPECT_EQ((*params)[u"patientName"_s], u"Ahmed Ali"_s);
  // An encoded slash stays inside its segment.
  params = nursing.match(u"/hospital/nursing-terminal/5/A%2FB"_s);
  // Splitting comes before decoding: decoded first, "A%2FB" would be two segments and the path
  // would not match.
  ASSERT_TRUE(params);
  EXPECT_EQ((*params)[u"patientName"_s], u"A/B"_s);

  // A location built with pathSegment gives every identifier back whole,
  // also through the normalisation that cuts at "?" and "#".
  for (const QString& id : {u"a/b?c#d"_s, u"100% ok"_s, u"مريض"_s}) {
    // Left unencoded, "a/b?c#d" would be cut to "a/b" and give two segments where the pattern has
    // one.
    params =
        nursing.match(normalizeLocationPath(u"/hospital/nursing-terminal/5/"_s + pathSegment(id)));
    ASSERT_TRUE(params) << id.toStdString();
    EXPECT_EQ((*params)[u"patientName"_s], id);
  }

  EXPECT_FALSE(nursing.match(u"/hospital/nursing-terminal/5"_s));
  EXPECT_FALSE(nursing.match(u"/hospital/nursing-terminal/5/x/y"_s));
  EXPECT_FALSE(nursing.match(u"/hospital/nursing-terminal//x"_s));  // a parameter is never empty
  EXPECT_FALSE(nursing.match(u"/Hospital/nursing-terminal/5/x"_s));
  EXPECT_FALSE(nursing.match(u"hospital/nursing-terminal/5/x"_s));

  const RoutePattern root(u"/"_s);
  EXPECT_TRUE(root.match(u"/"_s));
  EXPECT_FALSE(root.match(u"/home"_s));

  // A bad pattern fails when it is built: no leading slash, an empty segment, or one name used
  // twice.
  EXPECT_THROW(RoutePattern(u"lis/qc"_s), StateError);
  EXPECT_THROW(RoutePattern(u"/lis//qc"_s), StateError);
  EXPECT_THROW(RoutePattern(u"/a/:id/:id"_s), StateError);
}

TEST(RoutePattern, OverlapMeansSomePathMatchesBoth) {
  struct Case {
    QString a, b;
    bool overlap;
  };
  // Patterns overlap when they have equally many segments and in each place the texts are equal or
  // one is a parameter. So "/:x/b" and "/a/:y" overlap, as "/a/b" fits both, while "/" has no
  // segment and "/:x" has one.
  const std::vector<Case> cases = {
      {u"/radiology/viewer"_s, u"/radiology/viewer/:id"_s, false},
      {u"/public/labs/:id"_s, u"/public/doctors/:id"_s, false},
      {u"/a/:x"_s, u"/a/b"_s, true},
      {u"/:x/b"_s, u"/a/:y"_s, true},
      {u"/a/:x"_s, u"/a/:y"_s, true},
      {u"/a/b"_s, u"/a/b"_s, true},
      {u"/"_s, u"/:x"_s, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoutePattern(c.a).overlaps(RoutePattern(c.b)), c.overlap)
        << c.a.toStdString() << " vs " << c.b.toStdString();
    EXPECT_EQ(RoutePattern(c.b).overlaps(RoutePattern(c.a)), c.overlap);
  }
}

TEST(RouteState, ExtraValuesFallBackToTheirDefaults) {
  RouteState state;
  EXPECT_EQ(state.extraTextEntry(u"patientName"_s, u"Patient"_s), u"Patient"_s);
  EXPECT_EQ(state.extraText(), QString());

  state.extra = QVariantMap{{u"patientName"_s, u"Amal"_s}};
  EXPECT_EQ(state.extraTextEntry(u"patientName"_s, u"Patient"_s), u"Amal"_s);
  EXPECT_EQ(state.extraTextEntry(u"caseName"_s, u"Surgical Case"_s), u"Surgical Case"_s);
  EXPECT_EQ(state.extraText(u"none"_s), u"none"_s);

  state.extra = QVariantHash{{u"patientName"_s, u"Huda"_s}};
  EXPECT_EQ(state.extraTextEntry(u"patientName"_s, u"Patient"_s), u"Huda"_s);

  // Entries that are not text, and an extra value that is not a map.
  state.extra = QVariantMap{{u"patientName"_s, 12}};
  // QVariant could convert 12 to text, but an entry that is not text is passed over.
  EXPECT_EQ(state.extraTextEntry(u"patientName"_s, u"Patient"_s), u"Patient"_s);
  state.extra = u"https://example.test/report/1"_s;
  EXPECT_EQ(state.extraTextEntry(u"patientName"_s, u"Patient"_s), u"Patient"_s);
  EXPECT_EQ(state.extraText(), u"https://example.test/report/1"_s);

  state.params = {{u"id"_s, u" 0x1F "_s}, {u"bad"_s, u"x"_s}};
  EXPECT_EQ(state.integerParam(u"id"_s, 0), 31);
  // The default 1 comes from the caller; a failed read that gave 0 would show here.
  EXPECT_EQ(state.integerParam(u"bad"_s, 1), 1);
  EXPECT_EQ(state.integerParam(u"missing"_s, 1), 1);
  EXPECT_EQ(state.textParam(u"missing"_s, u"clinic"_s), u"clinic"_s);
}

// A small router: "/a" and "/b" are screens, "/b/:id" reads its id, "/gate"
// is sent to "/a" while `closed` is true, "/r<N>" redirects to "/r<N+1>" up
// to "/r6", and "/loop1" and "/loop2" redirect to each other.
class RouterTest : public ::testing::Test {
 protected:
  static Route screen(const QString& pattern, const QString& name) {
    return Route{RoutePattern(pattern), name, false, {}, {}};
  }
  // The lambda copies to, since it runs long after this call has returned. The route has no
  // screen, so it must lead somewhere: an unanswered redirect ends on the error page.
  static Route redirecting(const QString& pattern, const QString& to) {
    return Route{RoutePattern(pattern), {}, false, {}, [to](const RouteState&) {
                   return std::optional<QString>(to);
                 }};
  }

  RouterConfig config() {
    RouterConfig c;
    c.routes.push_back(screen(u"/a"_s, u"A"_s));
    c.routes.push_back(screen(u"/b"_s, u"B"_s));
    Route withId = screen(u"/b/:id"_s, u"BId"_s);
    withId.arguments = [](const RouteState& s) {
      return ScreenArguments().set(u"id"_s, s.integerParam(u"id"_s, 0));
    };
    c.routes.push_back(withId);
    c.routes.push_back(screen(u"/gate"_s, u"Gate"_s));
    // Gives /r0 to /r5, each leading one further: /r0 is six redirects from the screen at /r6, /r1
    // is five, one on each side of the limit.
    for (int i = 0; i < 6; ++i) {
      c.routes.push_back(redirecting(u"/r%1"_s.arg(i), u"/r%1"_s.arg(i + 1)));
    }
    c.routes.push_back(screen(u"/r6"_s, u"End"_s));
    // The trailing slash is dropped on the way, so the error detail names "/loop2".
    c.routes.push_back(redirecting(u"/loop1"_s, u"/loop2/"_s));
    c.routes.push_back(redirecting(u"/loop2"_s, u"/loop1"_s));
    c.routes.push_back(redirecting(u"/self"_s, u"/self?again"_s));
    c.redirect = [this](const RouteState& s) -> std::optional<QString> {
      topLevelSeen.append(s.path);
      if (closed && s.path == u"/gate") return u"/a"_s;
      return std::nullopt;
    };
    c.initialLocation = u"/a"_s;
    return c;
  }

  // Read each time the redirect runs, so a test can change it after the router is built.
  bool closed = false;
  QStringList topLevelSeen;
};

TEST_F(RouterTest, StartsAtTheInitialLocationAndGoReplacesTheStack) {
  Router router(config());
  ASSERT_EQ(router.pages().size(), 1u);
  EXPECT_EQ(router.location(), u"/a"_s);
  EXPECT_EQ(router.currentPage().route->screen, u"A"_s);

  QSignalSpy changed(&router, &Router::pagesChanged);
  router.push(u"/b"_s);
  router.push(u"/b/0x1F"_s);
  EXPECT_EQ(router.pages().size(), 3u);
  EXPECT_EQ(router.currentPage().arguments.integer(u"id"_s), 31);

  router.go(u"/b/"_s);
  ASSERT_EQ(router.pages().size(), 1u);
  EXPECT_EQ(router.location(), u"/b"_s);
  // Two pushes and one go; the start page came before the spy. The refused pop below adds none.
  EXPECT_EQ(changed.count(), 3);
  EXPECT_FALSE(router.canPop());
  EXPECT_FALSE(router.pop());
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(RouterTest, PopHandsTheResultToThePusherAndGoEndsOpenPushes) {
  Router router(config());
  std::vector<QVariant> results;
  router.push(u"/b"_s, {}, [&](const QVariant& r) { results.push_back(r); });
  router.push(u"/b/3"_s, {}, [&](const QVariant& r) { results.push_back(r); });
  const quint64 firstKey = router.pages()[0].key;

  // The result goes to the push that opened the top page, the second one; the first stays open.
  EXPECT_TRUE(router.pop(u"saved"_s));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], QVariant(u"saved"_s));
  EXPECT_EQ(router.location(), u"/b"_s);
  EXPECT_EQ(router.pages()[0].key, firstKey);  // the page below is the same page

  // A push still open when go() replaces the stack ends without a result.
  router.go(u"/a"_s);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[1].isValid());
  router.go(u"/b"_s);
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(RouterTest, ResultCallbackMayNavigate) {
  Router router(config());
  // The callback runs inside pop, after "/b" has left the stack, so its own push lands on "/a" and
  // two pages remain. Called earlier, the removal could take the new page instead.
  router.push(u"/b"_s, {}, [&](const QVariant&) { router.push(u"/b/9"_s); });
  router.pop();
  ASSERT_EQ(router.pages().size(), 2u);
  EXPECT_EQ(router.location(), u"/b/9"_s);
}

TEST_F(RouterTest, FollowsFiveRedirectsAndStopsAtTheSixth) {
  Router router(config());
  router.go(u"/r1"_s);  // r1 -> r2 -> r3 -> r4 -> r5 -> r6: five redirects
  EXPECT_EQ(router.currentPage().kind, PageKind::screen);
  EXPECT_EQ(router.location(), u"/r6"_s);

  router.go(u"/r0"_s);  // six redirects
  EXPECT_EQ(router.currentPage().kind, PageKind::error);
  // The error page keeps the location asked for, not the one where the chain stopped.
  EXPECT_EQ(router.location(), u"/r0"_s);
  EXPECT_TRUE(router.currentPage().detail.startsWith(u"Too many redirects"_s))
      << router.currentPage().detail.toStdString();
  EXPECT_FALSE(router.currentPage().message.en.isEmpty());
  EXPECT_FALSE(router.currentPage().message.ar.isEmpty());
}

TEST_F(RouterTest, ARedirectBackToAReachedLocationIsAnErrorButOneToItselfIsNone) {
  Router router(config());
  router.go(u"/loop1"_s);
  EXPECT_EQ(router.currentPage().kind, PageKind::error);
  EXPECT_EQ(router.currentPage().detail, u"Redirect loop: /loop1 -> /loop2 -> /loop1"_s);

  router.go(u"/self"_s);  // answers its own location: no redirect, and no screen
  EXPECT_EQ(router.currentPage().kind, PageKind::error);
  EXPECT_TRUE(router.currentPage().detail.contains(u"has no screen"_s));
}

TEST_F(RouterTest, TopLevelRedirectRunsFirstOnEveryLocationOfTheChain) {
  Router router(config());
  // Drops the "/a" that the constructor recorded when it resolved the start location.
  topLevelSeen.clear();
  router.go(u"/r4?x=1"_s, u"carried"_s);
  EXPECT_EQ(topLevelSeen, (QStringList{u"/r4"_s, u"/r5"_s, u"/r6"_s}));
  EXPECT_EQ(router.currentPage().state.extra, QVariant(u"carried"_s));

  closed = true;
  router.go(u"/gate"_s);
  EXPECT_EQ(router.location(), u"/a"_s);
}

TEST_F(RouterTest, UnknownPathsShowTheNotFoundPage) {
  Router router(config());
  router.push(u"/nowhere/"_s);
  EXPECT_EQ(router.currentPage().kind, PageKind::notFound);
  EXPECT_EQ(router.location(), u"/nowhere"_s);
  EXPECT_EQ(router.currentPage().route, nullptr);
  EXPECT_TRUE(router.canPop());
}

TEST_F(RouterTest, AFailingRedirectOrArgumentBuilderEndsOnTheErrorPage) {
  RouterConfig c = config();
  c.routes.push_back(
      Route{RoutePattern(u"/throws"_s),
            u"T"_s,
            false,
            [](const RouteState&) -> ScreenArguments { throw StateError("bad arguments"); },
            {}});
  // Replaces the fixture's redirect, so closed plays no part. One throw is a StateError, the other
  // a std::runtime_error; both must end as an error page with their text in the detail.
  c.redirect = [](const RouteState& s) -> std::optional<QString> {
    if (s.path == u"/b") throw std::runtime_error("redirect failed");
    return std::nullopt;
  };
  Router router(std::move(c));
  router.go(u"/throws"_s);
  EXPECT_EQ(router.currentPage().kind, PageKind::error);
  EXPECT_TRUE(router.currentPage().detail.contains(u"bad arguments"_s));
  router.go(u"/b"_s);
  EXPECT_EQ(router.currentPage().kind, PageKind::error);
  EXPECT_TRUE(router.currentPage().detail.contains(u"redirect failed"_s));
}

TEST_F(RouterTest, RefreshMovesOnlyWhenTheRedirectsNowLeadElsewhere) {
  Router router(config());
  std::vector<QVariant> results;
  router.go(u"/b"_s);
  router.push(u"/gate"_s, {}, [&](const QVariant& r) { results.push_back(r); });
  QSignalSpy changed(&router, &Router::pagesChanged);

  // The redirects still let "/gate" through, so there is no signal and the stack stays.
  router.refresh();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(router.pages().size(), 2u);

  // The refresh notifier is the router's hook; a change of the watched
  // state makes the router re-run its redirects.
  QObject authSource;
  // Qt emits objectNameChanged only on a real change, so the new name must differ from the current
  // one.
  router.setRefreshNotifier(
      std::make_unique<RouterRefreshNotifier>(&authSource, &QObject::objectNameChanged));
  closed = true;
  authSource.setObjectName(u"signed out"_s);
  // One move, as with go: "/gate" now leads to "/a", which replaces the whole stack with "/b" in
  // it, and the open push ends without a result.
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(router.pages().size(), 1u);
  EXPECT_EQ(router.location(), u"/a"_s);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].isValid());
}

TEST(RouterRefreshNotifier, SubscriptionEndsWithTheRouter) {
  QObject authSource;
  // With one route and no redirect answer, each resolution runs the redirect once, so this counts
  // resolutions.
  int refreshes = 0;
  {
    RouterConfig c;
    c.routes.push_back(Route{RoutePattern(u"/"_s), u"Root"_s, false, {}, {}});
    c.redirect = [&](const RouteState&) {
      ++refreshes;
      return std::optional<QString>();
    };
    c.initialLocation = u"/"_s;
    Router router(std::move(c));
    router.setRefreshNotifier(
        std::make_unique<RouterRefreshNotifier>(&authSource, &QObject::objectNameChanged));
    authSource.setObjectName(u"a"_s);
    EXPECT_EQ(refreshes, 2);  // the start, then the refresh
  }
  // The router owned the notifier and is gone with it; a connection left over would still run the
  // redirect and raise the count.
  authSource.setObjectName(u"b"_s);
  EXPECT_EQ(refreshes, 2);
}

}  // namespace
}  // namespace hc

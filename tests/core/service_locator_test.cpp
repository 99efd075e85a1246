/*
 * Checks when a container of lazily built services builds, shares and releases them. Client,
 * Engine and a repository depend on one another in a chain and write their construction and
 * destruction into a global list, so the tests can compare the exact order of events. The
 * factories fetch their dependencies from the same locator, which means one request can set off
 * several builds. Other tests cover factories that throw, return null or ask for their own type.
 */
#include "core/service_locator.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace hc {
namespace {

// Services that record when they are built and released.
QStringList g_events;

struct Client {
  Client() { g_events << QStringLiteral("build Client"); }
  ~Client() { g_events << QStringLiteral("release Client"); }
};

struct Engine {
  explicit Engine(std::shared_ptr<Client> c) : client(std::move(c)) {
    g_events << QStringLiteral("build Engine");
  }
  // The destructor's body runs before the members are destroyed, so this entry is written while
  // the engine still holds its client.
  ~Engine() { g_events << QStringLiteral("release Engine"); }
  std::shared_ptr<Client> client;
};

struct Repository {
  virtual ~Repository() = default;
  virtual QString name() const = 0;
};

// Registered under its base type, so callers ask for Repository and do not name this class. It
// shares ownership of both dependencies, which therefore stay alive at least as long as it does.
struct OfflineFirstRepository final : Repository {
  OfflineFirstRepository(std::shared_ptr<Client> c, std::shared_ptr<Engine> e)
      : client(std::move(c)), engine(std::move(e)) {
    g_events << QStringLiteral("build Repository");
  }
  ~OfflineFirstRepository() override { g_events << QStringLiteral("release Repository"); }
  QString name() const override { return QStringLiteral("offline first"); }
  std::shared_ptr<Client> client;
  std::shared_ptr<Engine> engine;
};

class ServiceLocatorTest : public ::testing::Test {
 protected:
  // The list is global and outlives a test, so entries left by an earlier one must go before the
  // next starts.
  void SetUp() override { g_events.clear(); }

  // The lambdas call get only when they run, not when they are registered, so a dependency need
  // only be registered by the time of the first request.
  void registerAll() {
    locator.registerLazySingleton<Client>([] { return std::make_shared<Client>(); });
    locator.registerLazySingleton<Engine>(
        [this] { return std::make_shared<Engine>(locator.get<Client>()); });
    locator.registerLazySingleton<Repository>([this] {
      return std::make_shared<OfflineFirstRepository>(locator.get<Client>(), locator.get<Engine>());
    });
  }

  ServiceLocator locator;
};

TEST_F(ServiceLocatorTest, RegistrationBuildsNothingAndEachTypeHasOneInstance) {
  registerAll();
  EXPECT_TRUE(g_events.isEmpty());
  EXPECT_TRUE(locator.isRegistered<Engine>());
  EXPECT_FALSE(locator.isBuilt<Engine>());

  // Asking for the repository first builds what it needs, in order.
  auto repository = locator.get<Repository>();
  // The repository's factory asks for Client and Engine before it can construct its own object, so
  // its entry comes last. Engine's factory reuses the one Client.
  EXPECT_EQ(g_events, (QStringList{"build Client", "build Engine", "build Repository"}));
  EXPECT_EQ(repository->name(), QStringLiteral("offline first"));
  EXPECT_EQ(locator.get<Repository>(), repository);
  EXPECT_EQ(locator.get<Engine>()->client, locator.get<Client>());
  // Still three entries: the repeated requests above built nothing new.
  EXPECT_EQ(g_events.size(), 3);
}

TEST_F(ServiceLocatorTest, FactoryFailureReachesTheAskerAndTheNextRequestTriesAgain) {
  int attempts = 0;
  locator.registerLazySingleton<Client>([&attempts]() -> std::shared_ptr<Client> {
    // Attempts 1 and 2 throw and the third succeeds. A failure is not remembered as a result, so
    // each new request runs the factory again until one instance is built; after that the counter
    // stays at 3.
    if (++attempts < 3) throw std::runtime_error("no push messaging on this platform");
    return std::make_shared<Client>();
  });
  EXPECT_THROW(locator.get<Client>(), std::runtime_error);
  EXPECT_FALSE(locator.isBuilt<Client>());
  EXPECT_THROW(locator.get<Client>(), std::runtime_error);
  auto client = locator.get<Client>();
  EXPECT_EQ(attempts, 3);
  EXPECT_EQ(locator.get<Client>(), client);
  EXPECT_EQ(attempts, 3);
}

TEST_F(ServiceLocatorTest, MisuseFailsClearly) {
  locator.registerLazySingleton<Client>([] { return std::make_shared<Client>(); });
  // A second registration of a type is refused even though the first has not been built yet.
  EXPECT_THROW(locator.registerLazySingleton<Client>([] { return std::make_shared<Client>(); }),
               ServiceLocatorError);
  EXPECT_THROW(locator.get<Engine>(), ServiceLocatorError);

  // A factory that needs its own type fails instead of recursing for ever.
  locator.registerLazySingleton<Engine>(
      [this] { return std::make_shared<Engine>(locator.get<Engine>()->client); });
  EXPECT_THROW(locator.get<Engine>(), ServiceLocatorError);

  ServiceLocator other;
  // A factory that returns null counts as an error, so callers do not receive an empty pointer.
  other.registerLazySingleton<Client>([] { return std::shared_ptr<Client>(); });
  EXPECT_THROW(other.get<Client>(), ServiceLocatorError);
}

TEST_F(ServiceLocatorTest, ClearReleasesTheLatestBuiltFirst) {
  registerAll();
  // Requesting Engine builds Client first, so the build order is Client, Engine, Repository. The
  // returned pointers are dropped at once, as a pointer kept here would delay the release beyond
  // clear().
  locator.get<Engine>();
  locator.get<Repository>();
  g_events.clear();
  locator.clear();
  EXPECT_EQ(g_events, (QStringList{"release Repository", "release Engine", "release Client"}));
  // Clearing removes the registrations as well as the instances.
  EXPECT_FALSE(locator.isRegistered<Client>());
}

}  // namespace
}  // namespace hc

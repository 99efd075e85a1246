/*
 * Checks how values of custom types find their adapter and how they are laid out in bytes. The
 * small adapters below write bytes that are easy to predict, so a test can tell from the output
 * which adapter was used. Most tests fill a registry, write values through a ValueWriter bound to
 * it and read the same bytes back. The order of registration is part of what is tested, since it
 * decides between several matching supertypes.
 */
#include "store/type_registry.h"
#include "store/zorel.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

namespace hc::store {
namespace {

using test::Patient;
using test::PatientAdapter;

// The position of each name is the byte that gets stored, from 0 for pending to 3 for failed, so
// reordering them changes what stored bytes mean.
enum class Status { pending, syncing, completed, failed };

class StatusAdapter final : public TypeAdapter<Status> {
 public:
  // The type id is a parameter so that one adapter type can be registered at the edges of the
  // allowed range and beyond them.
  explicit StatusAdapter(int typeId = 1) : TypeAdapter(typeId) {}
  Status read(ValueReader& reader) const override {
    const auto b = reader.readByte();
    // A byte above 3 matches no name and is read as pending, so an unknown state does not stop the
    // read.
    return b <= 3 ? static_cast<Status>(b) : Status::pending;
  }
  void write(ValueWriter& writer, const Status& s) const override {
    writer.writeByte(static_cast<std::uint8_t>(s));
  }
};

// Three levels of inheritance, so that a value can have its own adapter, a parent's, or a choice
// of two ancestors'.
struct Base : CustomValue {
  int tag = 0;
};
struct Derived : Base {};
struct MoreDerived : Derived {};

template <class T>
class TagAdapter final : public TypeAdapter<T> {
 public:
  TagAdapter(int typeId, int tag) : TypeAdapter<T>(typeId), tag_(tag) {}
  std::shared_ptr<T> read(ValueReader& reader) const override {
    auto v = std::make_shared<T>();
    v->tag = reader.readByte();
    return v;
  }
  void write(ValueWriter& writer, const T&) const override {
    // The adapter's own tag is written, not the value's, so the stored byte shows which adapter
    // did the writing.
    writer.writeByte(static_cast<std::uint8_t>(tag_));
  }

 private:
  int tag_;
};

std::string messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ZorelError& e) {
    // Only ZorelError is turned into text. Any other exception passes through and fails the test.
    return e.what();
  }
  return "(no error)";
}

TEST(TypeRegistry, TypeIdsAreStoredAboveTheStoresOwn) {
  TypeRegistry registry;
  registry.registerAdapter(std::make_shared<StatusAdapter>(1));
  registry.registerAdapter(std::make_shared<PatientAdapter>());  // typeId 7
  // Stored ids are the type id plus 32 and must fit in one byte: 1 becomes 33, 7 becomes 39 and
  // 223 becomes 255. That makes 223 the highest allowed, as 224 would need 256.
  registry.registerAdapter(std::make_shared<StatusAdapter>(223));
  EXPECT_NE(registry.findAdapterForTypeId(33), nullptr);
  EXPECT_NE(registry.findAdapterForTypeId(39), nullptr);
  EXPECT_NE(registry.findAdapterForTypeId(255), nullptr);
  EXPECT_NE(registry.findAdapterForTypeId(16), nullptr);  // internal
  // 34 would be type id 2, which nobody registered.
  EXPECT_EQ(registry.findAdapterForTypeId(34), nullptr);

  EXPECT_EQ(messageOf([&] { registry.registerAdapter(std::make_shared<StatusAdapter>(224)); }),
            "TypeId 224 not allowed.");
  EXPECT_EQ(messageOf([&] { registry.registerAdapter(std::make_shared<StatusAdapter>(-1)); }),
            "TypeId -1 not allowed.");
  // Asking about an id outside the range is an error as well, not just a plain "no".
  EXPECT_EQ(messageOf([&] { registry.isAdapterRegistered(224); }), "TypeId 224 not allowed.");
  // Another type under a taken id is refused too.
  EXPECT_EQ(messageOf([&] { registry.registerAdapter(std::make_shared<TagAdapter<Base>>(1, 0)); }),
            "There is already a TypeAdapter for typeId 1.");
  EXPECT_TRUE(registry.isAdapterRegistered(1));
  EXPECT_FALSE(registry.isAdapterRegistered(2));
}

TEST(TypeRegistry, AdapterValuesRoundTripWithTheirStoredId) {
  TypeRegistry registry;
  registry.registerAdapter(std::make_shared<StatusAdapter>(2));
  registry.registerAdapter(std::make_shared<PatientAdapter>());
  ValueWriter writer(&registry);
  writer.write(Value::held(Status::failed));
  writer.write(Value(std::make_shared<Patient>("Huda", 41)));
  EXPECT_EQ(writer.toBytes()[0], 34);  // typeId 2
  // Byte 1 is the status itself, one byte long, so the second value's id comes at index 2.
  EXPECT_EQ(writer.toBytes()[2], 39);  // typeId 7

  ValueReader reader(writer.toBytes(), &registry);
  EXPECT_EQ(ValueConversion<Status>::from(reader.read()), Status::failed);
  const auto patient = reader.read().object<Patient>();
  ASSERT_NE(patient, nullptr);
  EXPECT_EQ(patient->name, "Huda");
  EXPECT_EQ(patient->age, 41);
}

TEST(TypeRegistry, ExactTypeWinsThenTheFirstSupertypeRegistered) {
  TypeRegistry registry;
  // Base is registered before Derived on purpose: the checks below depend on this order.
  registry.registerAdapter(std::make_shared<TagAdapter<Base>>(3, 30));
  registry.registerAdapter(std::make_shared<TagAdapter<Derived>>(4, 40));
  // The exact match gives 4 + 32 = 36, although the adapter for Base was registered earlier and
  // would also fit.
  EXPECT_EQ(registry.findAdapterForValue(Value(std::make_shared<Derived>()))->storedId, 36);
  EXPECT_EQ(registry.findAdapterForValue(Value(std::make_shared<Base>()))->storedId, 35);
  // MoreDerived has no adapter of its own, so the first registered supertype is taken: Base with
  // 35, even though Derived is the closer relative.
  EXPECT_EQ(registry.findAdapterForValue(Value(std::make_shared<MoreDerived>()))->storedId, 35);
  // Date-times: the zone-less form is exactly the id-16 adapter's type.
  EXPECT_EQ(registry.findAdapterForValue(Value(DateTime{0, true, false}))->storedId, 18);
  EXPECT_EQ(registry.findAdapterForValue(Value(DateTime{0, false, true}))->storedId, 16);
}

TEST(TypeRegistry, RecordsReadOnlyTheFieldsTheyKnow) {
  // Written by a newer program: field 9 is unknown here.
  TypeRegistry registry;
  registry.registerAdapter(std::make_shared<PatientAdapter>());
  ValueWriter writer(&registry);
  // The record is written by hand: the stored id 39, the number of fields, then a field number and
  // a value for each.
  writer.writeByte(39);
  writer.writeByte(3);
  writer.writeByte(0);
  writer.write(Value("Omar"));
  writer.writeByte(9);
  // The unknown field holds a nested value, so a reader has to decode it completely to find where
  // the next field starts. Field 1 comes after it, which also shows that fields need not be in
  // rising order.
  writer.write(Value(List{1, Map{{"x", 2}}}));
  writer.writeByte(1);
  writer.write(Value(63));
  writer.write(Value("after"));
  ValueReader reader(writer.toBytes(), &registry);
  const auto patient = reader.read().object<Patient>();
  EXPECT_EQ(patient->name, "Omar");
  EXPECT_EQ(patient->age, 63);
  // The value behind the record reads correctly only if the record consumed exactly its own bytes.
  EXPECT_EQ(reader.read(), Value("after"));  // still aligned

  // Written by an older program: field 1 is missing and takes its default.
  ValueWriter older(&registry);
  older.writeByte(39);
  writeRecord(older, {{0, "Mona"}});
  ValueReader olderReader(older.toBytes(), &registry);
  EXPECT_EQ(olderReader.read().object<Patient>()->age, -1);
}

TEST(TypeRegistry, RecordFieldsConvertOrFail) {
  ValueWriter writer;
  writeRecord(writer, {{0, "text"}, {1, Value()}, {2, 5}});
  ValueReader reader(writer.toBytes());
  const RecordFields fields = RecordFields::read(reader);
  EXPECT_EQ(fields.require<std::string>(0), "text");
  // The field is present with a stored null, and that wins over the default "x". Defaults are for
  // fields that are absent, such as 14 below.
  EXPECT_EQ(fields.get<std::optional<std::string>>(1, "x"), std::nullopt);
  EXPECT_EQ(fields.get<std::optional<std::int64_t>>(2, std::nullopt), 5);
  EXPECT_EQ(fields.get<int>(14, 3), 3);
  // The two failures are kept apart: field 2 exists but holds a number, which is a type error,
  // while field 14 is not in the record at all, which is a format error.
  EXPECT_THROW(fields.require<std::string>(2), TypeError);
  EXPECT_THROW(fields.require<std::string>(14), FormatError);
}

TEST(TypeRegistry, AdapterForTheDynamicTypeWarnsAndServesEverything) {
  class AnyAdapter final : public TypeAdapter<Value> {
   public:
    AnyAdapter() : TypeAdapter(9) {}
    Value read(ValueReader& reader) const override { return Value(reader.readString()); }
    void write(ValueWriter& writer, const Value& value) const override {
      // The name of the value's type is stored in place of its contents, so the test can see which
      // value reached this adapter.
      writer.writeString(value.typeName());
    }
  };
  test::LogLines log;
  Zorel zorel;
  zorel.setLogSink(log.sink());
  zorel.registerAdapter(std::make_shared<AnyAdapter>());
  EXPECT_TRUE(log.contains("Registering type adapters for dynamic type is must be avoided"));
  EXPECT_TRUE(zorel.isAdapterRegistered(9));

  TypeRegistry registry;
  registry.registerAdapter(std::make_shared<AnyAdapter>());
  ValueWriter writer(&registry);
  // This registry has no adapter for Patient, so the one for any value takes it and the stored id
  // is 9 + 32 = 41.
  writer.write(Value(std::make_shared<Patient>()));
  writer.write(Value(DateTime{}));
  EXPECT_EQ(writer.toBytes()[0], 41);
  ValueReader reader(writer.toBytes(), &registry);
  EXPECT_EQ(reader.read(), Value("hc::store::test::Patient"));
  // The first read used up its whole value, so the next byte is the id of the date-time. It is 18,
  // not 41.
  EXPECT_EQ(reader.readByte(), 18);  // the store's own adapters still win for their types
}

}  // namespace
}  // namespace hc::store

/*
 * Takes a small tree class through its whole life in a container. Node describes its members once,
 * in OnPersistAction, and saving, loading, copying, erasing and streaming work from that
 * description. Changes go through MarkModified, which refuses them on an erased, orphaned or
 * read-only object and passes the mark on to the owners. The fixture builds the tree r(a(b)c)
 * without saving it, so a test that needs packets calls Save first. Tests of damaged data write
 * packets by hand and compare the message that loading raises.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/objects/data_file.h"
#include "storage/objects/persist_action.h"
#include "storage/objects/persist_registry.h"
#include "storage/objects/stream_action.h"
#include "storage/packets/packet_access.h"
#include "support/container_fixture.h"
#include "support/expectations.h"
#include "support/failing_page_storage.h"

namespace rkdb {
namespace {

// A tree with one member of each kind.
class Node final : public RkPersistObjectByAction {
 public:
  static constexpr uint8_t kClassID = 200;
  static constexpr std::string_view kClassName = "Node";

  using RkPersistObjectByAction::RkPersistObjectByAction;

  uint8_t ClassID() const override { return kClassID; }
  std::string_view ClassName() const override { return kClassName; }

  // The order of these calls is the stored layout. PersistLength has to come before the loop,
  // because on loading it gives the vector its size. The number comes last, so a packet that ends
  // earlier leaves it at its default 7.
  void OnPersistAction(RkPersistAction& action) override {
    action.PersistString(name);
    action.PersistLength(children, sizeof(int32_t));
    for (Ref<Node>& child : children) action.PersistChild(child);
    action.PersistValue(number);
  }

  void Rename(std::string_view new_name) {
    // MarkModified raises if the object may not change, so it stands before the assignment and a
    // refused call leaves the name as it was.
    MarkModified();
    name = new_name;
  }

  Ref<Node> AddChild(std::string_view child_name) {
    MarkModified();
    const Ref<Node> child = children.emplace_back(MakeRef<Node>(Storage(), kCreateNew));
    // Through its owner a change in the child also marks this node as modified, and so on up to
    // the root.
    child->SetOwner(this);
    child->name = child_name;
    return child;
  }

  std::string Outline() const {
    std::string outline = name + "(";
    for (const Ref<Node>& child : children) outline += child->Outline();
    return outline + ")";
  }

  std::string name;
  std::vector<Ref<Node>> children;
  uint8_t number = 7;
};

class PersistObjectTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registering a class twice raises, and the suite may be set up more than once in one process,
    // as with repeated runs.
    if (!RkFindPersistClass(Node::kClassName)) RkRegisterPersistClasses<Node>();
  }

  PersistObjectTest() {
    root->name = "r";
    root->AddChild("a")->AddChild("b");
    root->AddChild("c");
  }

  int32_t Store(const std::string& image) { return storage->AddPacket(AsBytes(image)); }
  std::string LoadError(int32_t id) {
    return Raised([&] { MakeRef<Node>(storage, id); });
  }

  // The start packet of a nameless node.
  static std::string ImageWithChildren(const std::vector<int32_t>& ids) {
    // The four zeros are the length of an empty name. The image ends after the IDs, without the
    // byte for the number.
    std::string image(4, '\0');
    AppendLE<int32_t>(image, static_cast<int32_t>(ids.size()));
    for (const int32_t id : ids) AppendLE<int32_t>(image, id);
    return image;
  }

  // The order of these members matters: the storage is made from the pages and the root from the
  // storage, and destruction runs the other way round.
  const Ref<FailingPageStorage> pages = MakeRef<FailingPageStorage>();
  const Ref<IRkPacketStorage> storage = RkCreatePacketStorage(pages, false, "");
  const Ref<IRkPacketStorage> other =
      RkCreatePacketStorage(RkCreateMemPageStorage(kPageSize), false, "");
  Ref<Node> root = MakeRef<Node>(storage, kCreateNew);
};

TEST_F(PersistObjectTest, ATreeIsSavedChangedCopiedAndErased) {
  // Children are saved before their parent, which stores their IDs: b gets 0x801, a 0x802, c 0x803
  // and the root 0x804. The image is the name length and "r", the child count 2, two IDs and the
  // number 7.
  EXPECT_EQ(RkReadPacketString(*storage, root->Save()),
            FromHex("01000000 72  02000000 02080000 03080000  07"));
  root = MakeRef<Node>(storage, root->ID());
  root->children[0]->children[0]->Rename("longer");
  EXPECT_TRUE(root->IsModified());
  EXPECT_FALSE(root->children[1]->IsModified());

  const int32_t copy_id = root->StoreInstanceTo(other);
  EXPECT_EQ(MakeRef<Node>(other, copy_id)->Outline(), "r(a(longer())c())");
  // The packets still hold the old name here, although the copy above already has the new one.
  EXPECT_EQ(MakeRef<Node>(storage, root->ID())->Outline(), "r(a(b())c())");
  EXPECT_EQ(MakeRef<Node>(storage, root->Save())->Outline(), "r(a(longer())c())");
  EXPECT_FALSE(root->IsModified());

  root->Erase();
  EXPECT_EQ(storage->GetPacketCount(), 0);
  EXPECT_EQ(Raised([&] { root->Save(); }), "Object is ERASED");
  EXPECT_EQ(Raised([&] { root->children[1]->Rename("x"); }), "Object is ERASED");
}

TEST_F(PersistObjectTest, TheLastReleaseDeletesANewTreeAndNeverSaves) {
  // This writes packets for a and b, while the root above them is still unsaved. They must go with
  // it.
  root->children[0]->Save();
  root = nullptr;
  EXPECT_EQ(storage->GetPacketCount(), 0);

  const int32_t id = MakeRef<Node>(storage, kCreateNew)->Save();
  MakeRef<Node>(storage, id)->Rename("unsaved");
  EXPECT_EQ(MakeRef<Node>(storage, id)->Outline(), "()");
}

TEST_F(PersistObjectTest, AnOrphanAndAllBelowItRefuseChanges) {
  root->Save();
  const Ref<Node> orphan = root->children[0];
  // A node that is already marked as modified must still be refused when it changes again.
  orphan->children[0]->Rename("already modified");
  root = nullptr;
  for (const Ref<Node>& node : {orphan, orphan->children[0]}) {
    EXPECT_EQ(Raised([&] { node->Rename("x"); }), "Object belongs to a database that is closed");
  }
}

TEST_F(PersistObjectTest, AReadOnlyContainerRefusesChangesAndNewObjects) {
  const TempDir dir;
  const std::string path = dir.File("container");
  // The container is a temporary that goes at the end of this statement, which closes the file
  // before it is opened again.
  const int32_t id =
      root->StoreInstanceTo(RkCreatePacketStorage(OpenPageFile(path, omCreate, true), false, ""));
  const Ref<IRkPacketStorage> read_only = RkOpenPacketStorage(OpenPageFile(path, omReadOnly, true));
  EXPECT_EQ(Raised([&] { MakeRef<Node>(read_only, id)->Rename("x"); }), "Object is ReadOnly");
  EXPECT_EQ(Raised([&] { MakeRef<Node>(read_only, kCreateNew); }),
            "Cannot create new object, PacketStorage is ReadOnly");
  EXPECT_EQ(MakeRef<Node>(read_only, 0)->Save(), 0);
}

TEST_F(PersistObjectTest, AnImageMustFitOnePacket) {
  root->Save();
  // Besides the name, the image takes 4 bytes for its length, 4 for the child count, 8 for two IDs
  // and 1 for the number, 17 in all. 8176 + 17 = 8193 is one too many.
  root->Rename(std::string(8176, 'n'));
  EXPECT_EQ(Raised([&] { root->CheckStoredSize(); }), "Stored size too large: 8193");
  EXPECT_EQ(Raised([&] { root->Save(); }), "Stored size too large: 8193");
  EXPECT_EQ(MakeRef<Node>(storage, root->ID())->name, "r");
  root->name.pop_back();
  EXPECT_EQ(RkGetPacketSize(*storage, root->Save()), 8192);
}

TEST_F(PersistObjectTest, AFailedEraseKeepsNoIDOfADeletedPacket) {
  const int32_t id = root->Save();
  pages->FailAt(2);  // the start packet's page and its fill map pass
  EXPECT_THROW(root->Erase(), Exception);
  // The children still hold slots 1 to 3, so the new packet gets the freed slot 4, the root's old
  // ID. The second Erase must delete the rest but not this packet.
  ASSERT_EQ(Store("another's"), id);
  root->Erase();
  EXPECT_EQ(RkReadPacketString(*storage, id), "another's");
  EXPECT_EQ(storage->GetPacketCount(), 1);
}

TEST_F(PersistObjectTest, AShortPacketGivesDefaultsAndADamagedOneAnError) {
  const Ref<Node> old = MakeRef<Node>(storage, Store(FromHex("01000000 6F")));
  EXPECT_EQ(old->Outline(), "o()");
  EXPECT_EQ(old->number, 7);

  EXPECT_EQ(LoadError(Store(FromHex("02000000 6F"))), "Invalid stored length: 2");
  EXPECT_EQ(LoadError(Store(FromHex("FFFFFFFF"))), "Invalid stored length: -1");
  EXPECT_EQ(LoadError(Store(FromHex("00000000 FFFFFF7F"))), "Invalid stored length: 2147483647");
  EXPECT_EQ(LoadError(Store(ImageWithChildren({2100}))), "Start packet 2100 of Node is missing");
}

TEST_F(PersistObjectTest, ChildrenThatFormNoTreeAreRefused) {
  const std::string twice = "Stored object 2049 is referred to more than once";
  int32_t id = Store(ImageWithChildren({2050}));
  // This packet gets the ID 2050 and so closes a ring: 2050 leads to 2049, that one back to 2050,
  // and then 2049 comes up a second time.
  EXPECT_EQ(LoadError(Store(ImageWithChildren({id}))), twice);

  // The new image is as long as the old one, so the packet keeps its ID.
  storage->UpdatePacket(id, AsBytes(ImageWithChildren({0})));
  EXPECT_EQ(LoadError(Store(ImageWithChildren({id, id}))), twice);

  for (int depth = 0; depth < kMaxPersistNesting; ++depth) id = Store(ImageWithChildren({id}));
  EXPECT_EQ(LoadError(id), "Stored objects are nested too deeply");
}

TEST_F(PersistObjectTest, TheStreamFormHoldsChildrenInline) {
  RkPersistAction_to_stream writer;
  root->OnPersistAction(writer);
  const std::string stream = writer.Writer().GetDataString();
  // In place of IDs the children stand in full, and a name has a length of one byte. The 07 of a
  // node follows its children, so b's 07 comes right before a's.
  EXPECT_EQ(stream,
            FromHex("0172 02000000  0161 01000000 0162 00000000 07 07  0163 00000000 07  07"));

  const auto read = [&](const std::string& data) {
    const Ref<Node> copy = MakeRef<Node>(other, kCreateNew);
    RkPersistAction_to_stream reader(*copy, data);
    copy->OnPersistAction(reader);
    EXPECT_TRUE(reader.Reader().Eof());
    return copy;
  };
  const Ref<Node> copy = read(stream);
  EXPECT_EQ(copy->Outline(), root->Outline());
  EXPECT_EQ(copy->children[0]->children[0]->Owner(), copy.Get());

  // A stream cut off at any point must raise, whereas a short packet gives defaults.
  for (size_t size = 0; size < stream.size(); ++size) {
    EXPECT_THROW(read(stream.substr(0, size)), Exception) << size;
  }
  // Each round adds an empty name and a child count of 1. At twice the allowed depth, the nesting
  // limit is met before the data runs out.
  std::string endless;
  for (int depth = 0; depth < 2 * kMaxPersistNesting; ++depth) endless += FromHex("00 01000000");
  EXPECT_EQ(Raised([&] { read(endless); }), "Stored objects are nested too deeply");
}

TEST_F(PersistObjectTest, TheRegistryKnowsEachClassOnce) {
  EXPECT_EQ(RkFindPersistClass("RkPersistDataFile")->ClassID, 1);
  EXPECT_EQ(RkFindPersistClass("rkpersistdatafile"), nullptr);
  EXPECT_EQ(Raised(RkRegisterPersistClasses<RkPersistDataFile>),
            "RkPersistFactory with ClassID=1 allready registered");
  EXPECT_EQ(Raised([] { RkPersistFactoryOf(201); }), "Invalid ClassID(201)");
}

}  // namespace
}  // namespace rkdb

// Lifecycle order, handles and destruction, scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

// Checks the order and timing of component lifecycle calls across scene loads, template copies,
// destruction and activation. Recorder appends "object.call" strings to this shared list, and the
// scene builder and loaded callback write to it too, so comparing one vector proves how they
// interleave. Handles held across frames show when destroyed objects disappear. Tests advance the
// engine themselves with Frames or Seconds, because starts, updates and destruction happen only as
// frames run.
std::vector<std::string> gEvents;

// Records every lifecycle call it gets, tagged with its object's name.
class Recorder : public Component {
    ASH_COMPONENT(Recorder)
public:
    std::string label;
    Ref<GameObject> partner;
    int updates = 0;

    void Note(const std::string& what) { gEvents.push_back(name() + "." + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Each update is counted but only the first is logged, so running more frames does not
        // lengthen the event list.
        if (updates++ == 0) Note("Update");
    }
    void LateUpdate() override {
        // The count is already 1 when LateUpdate follows the first Update, and 2 or more in later
        // frames, so this also logs just once.
        if (updates == 1) Note("LateUpdate");
    }
    void OnDestroy() override { Note("OnDestroy"); }
};
ASH_DEFINE_COMPONENT(Recorder)
void Recorder::Reflect(TypeInfo& t) {
    // The copy test reads both of these fields back from clones; the update count is not
    // registered.
    TypeBuilder<Recorder>(t).Field("label", &Recorder::label).Field("partner", &Recorder::partner);
}

// Pokes another object every frame through a handle.
class Poker : public Component {
    ASH_COMPONENT(Poker)
public:
    Ref<GameObject> target;
    int after = 0;
    void Update() override {
        // The handle is followed before the counter moves, so the counter shows how many updates
        // got past this line.
        target->name = "poked";
        ++after;
    }
};
ASH_DEFINE_COMPONENT(Poker)
void Poker::Reflect(TypeInfo&) {}

class LifecycleTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list is a global that outlives each fixture, so entries left by an earlier test in
        // the same process would break the whole-list comparisons.
        gEvents.clear();
    }
};

TEST_F(LifecycleTest, LoadedSceneRunsCreationForAllObjectsBeforeTheLoadedNotification) {
    SceneManager::SetBuilder(
        [](int) {
            GameObject::Create("A")->AddComponent<Recorder>();
            // B's creation step must see A already built.
            GameObject::Create("B")->AddComponent<Recorder>();
            // Pushed after both components are added, yet expected first in the list: creation
            // calls are held back until the builder returns.
            gEvents.push_back("built");
            return true;
        },
        2);
    SceneManager::AddSceneLoaded(nullptr, [](const Scene& s) { gEvents.push_back("loaded " + std::to_string(s.buildIndex)); });
    ASSERT_TRUE(SceneManager::LoadSceneNow(1));
    Frames(1);
    // Awake and OnEnable run as a pair for each object, A before B. Start, Update and LateUpdate
    // instead go phase by phase, each covering both objects before the next begins.
    std::vector<std::string> want = {"built",    "A.Awake",  "A.OnEnable", "B.Awake",      "B.OnEnable",
                                     "loaded 1", "A.Start",  "B.Start",    "A.Update",     "B.Update",
                                     "A.LateUpdate", "B.LateUpdate"};
    EXPECT_EQ(gEvents, want);
}

TEST_F(LifecycleTest, InstantiatedTemplateIsAwakeAtOnceAndStartsBeforeItsFirstUpdate) {
    GameObject* tmpl = GameObject::CreateTemplate("T");
    tmpl->AddComponent<Recorder>();
    Frames(1);
    EXPECT_TRUE(gEvents.empty()) << "templates never run";
    GameObject* copy = Instantiate(*tmpl, Vector3{1, 2, 3}, Quaternion::identity());
    EXPECT_EQ(copy->name, "T(Clone)");
    EXPECT_EQ(copy->transform()->position(), (Vector3{1, 2, 3}));
    // Compared before any frame runs, so these two calls must happen inside Instantiate; no scene
    // build is holding them back here.
    std::vector<std::string> want = {"T(Clone).Awake", "T(Clone).OnEnable"};
    EXPECT_EQ(gEvents, want);
    Frames(1);
    want.insert(want.end(), {"T(Clone).Start", "T(Clone).Update", "T(Clone).LateUpdate"});
    EXPECT_EQ(gEvents, want);
}

TEST_F(LifecycleTest, CopiesAreIndependentAndInternalReferencesPointIntoTheCopy) {
    GameObject* tmpl = GameObject::CreateTemplate("Door");
    GameObject* handle = GameObject::Create("Handle", tmpl->transform());
    auto* r = tmpl->AddComponent<Recorder>();
    r->label = "original";
    // Points at the template's own child. Each copy must have this reference redirected to its own
    // Handle, while the template's stays as it was.
    r->partner = handle;
    GameObject* a = Instantiate(*tmpl);
    GameObject* b = Instantiate(*tmpl);
    auto* ra = a->GetComponent<Recorder>();
    auto* rb = b->GetComponent<Recorder>();
    // Changed only after both copies exist, so a label shared between them would show up in the
    // other copy.
    ra->label = "changed";
    EXPECT_EQ(rb->label, "original");
    EXPECT_EQ(ra->partner.Get(), a->transform()->Find("Handle")->gameObject());
    EXPECT_EQ(rb->partner.Get(), b->transform()->Find("Handle")->gameObject());
    EXPECT_EQ(r->partner.Get(), handle);
}

TEST_F(LifecycleTest, HandlesReadAsAbsentOnceDestructionTakesEffect) {
    GameObject* now = GameObject::Create("now");
    GameObject* later = GameObject::Create("later");
    GameObject* child = GameObject::Create("child", later->transform());
    // The handles are taken while everything is alive; the child and its component are never
    // destroyed directly, only through their parent.
    Ref<GameObject> rNow = now, rLater = later, rChild = child;
    Ref<Recorder> rComp = child->AddComponent<Recorder>();

    Destroy(now);
    EXPECT_TRUE(rNow) << "a destroy takes effect at the end of the frame";
    Frames(1);
    EXPECT_FALSE(rNow);
    EXPECT_TRUE(rNow == nullptr);

    Destroy(later, 1.0f);
    // 0.9 s falls short of the 1.0 s delay; the next 0.2 s brings the total to 1.1 s, past it.
    Seconds(0.9f);
    EXPECT_TRUE(rLater);
    Seconds(0.2f);
    EXPECT_FALSE(rLater);
    EXPECT_FALSE(rChild) << "children go with their parent";
    EXPECT_FALSE(rComp);
    EXPECT_EQ(rComp.Get(), nullptr);
}

TEST_F(LifecycleTest, GoingThroughADeadHandleIsLoggedAndTheFrameGoesOn) {
    GameObject* target = GameObject::Create("target");
    auto* poker = GameObject::Create("poker")->AddComponent<Poker>();
    poker->target = target;
    auto* counter = GameObject::Create("counter")->AddComponent<Recorder>();
    Frames(1);
    EXPECT_EQ(poker->after, 1);
    Destroy(target);
    // Destruction waits for the end of the first of these frames, so that update still raises the
    // poker's count from 1 to 2 and the next two stop at the handle. The counter goes from 1 to 4.
    Frames(3);
    EXPECT_EQ(poker->after, 2) << "alive through the frame of its destroy, then the update stops at the dead handle";
    EXPECT_EQ(counter->updates, 4) << "other components keep running";
    EXPECT_TRUE(log.Contains("use of a destroyed object"));
}

TEST_F(LifecycleTest, SceneLoadDestroysAllButSurvivors) {
    Ref<GameObject> keep, drop;
    SceneManager::SetBuilder(
        [&](int index) {
            // Other indices build nothing, so whatever is found after scene 2 loads must have
            // survived from scene 1.
            if (index == 1) {
                keep = GameObject::Create("Keeper");
                DontDestroyOnLoad(keep.Get());
                drop = GameObject::Create("Dropped");
                GameObject::Create("Child", drop->transform());
            }
            return true;
        },
        3);
    ASSERT_TRUE(SceneManager::LoadSceneNow(1));
    Frames(1);
    SceneManager::LoadScene(2);
    EXPECT_TRUE(drop) << "the load waits for the end of the frame";
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 2);
    EXPECT_TRUE(keep);
    EXPECT_FALSE(drop);
    EXPECT_EQ(GameObject::Find("Dropped/Child"), nullptr);
    EXPECT_EQ(GameObject::Find("Keeper"), keep.Get());
}

TEST_F(LifecycleTest, DeactivationCallsOnDisableAndReactivationOnEnableWithoutASecondAwake) {
    GameObject* g = GameObject::Create("G");
    g->AddComponent<Recorder>();
    Frames(1);
    // Drops the calls from creation and the first frame, so a second Awake would appear as an
    // extra entry.
    gEvents.clear();
    g->SetActive(false);
    g->SetActive(true);
    std::vector<std::string> want = {"G.OnDisable", "G.OnEnable"};
    EXPECT_EQ(gEvents, want);
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    GameObject* kid = GameObject::Create("K", parent->transform());
    kid->AddComponent<Recorder>();
    // The kid's own active flag was never turned off; the inactive parent alone makes it inactive
    // in the hierarchy.
    EXPECT_FALSE(kid->activeInHierarchy());
    parent->SetActive(true);
    // Switching on the parent must reach a component that was added while the hierarchy was
    // inactive.
    EXPECT_EQ(gEvents.back(), "K.OnEnable");
}

}  // namespace


// The contract between the code and the shipped content: for every level, each reference and
// template the code reads from the scene (the registry's fields, the navigation surface's
// components, the named parts the code looks up by path on characters, doors and templates) is
// there. A missing one fails naming the level and the piece.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/AssetsHolder.h"
#include "game/core/GameManagerScript.h"
#include "game/core/GameSetup.h"
#include "game/humans/HumanScript.h"
#include "game/humans/Pickups.h"
#include "game/humans/ReanimationScript.h"
#include "game/ui/Localization.h"
#include "game/world/RebakeScript.h"
#include "game/zombies/ZombieScript.h"
#include "tests/support/GameRunFixture.h"

namespace {

namespace fs = std::filesystem;

// Called while the tests are being registered, before any fixture exists, so it reads the files
// directly and leaves the engine alone. The result becomes the parameter list: one full path for
// each level.
std::vector<std::string> ShippedLevels() {
    std::vector<std::string> files;
    // The whole file name has to match: "057.json" is taken, while "kit.json" and "057.json.bak"
    // are not.
    static const std::regex numbered("[0-9]{3}\\.json");
    // The closing scene is a scene of its own, without the floors' manager and registry; its
    // story tests check what it reads.
    static const std::regex ownScene("\"ownScene\"\\s*:\\s*true");
    for (const auto& e : fs::directory_iterator(std::string(ASHFALLOW_SOURCE_DIR) + "/content/levels")) {
        if (!std::regex_match(e.path().filename().string(), numbered)) continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        // A file that cannot be read gives an empty text and so stays in the list; the level is
        // then tried by the test and not dropped unnoticed.
        if (!std::regex_search(text.str(), ownScene)) files.push_back(e.path().string());
    }
    // Directory order is unspecified; sorting keeps the order of the tests the same from run to
    // run.
    std::sort(files.begin(), files.end());
    return files;
}

// One test instance for each level file, with the file's full path as the parameter. Missing
// pieces are recorded as non-fatal failures, so a single run lists everything a level lacks.
class ContentContract : public ashtest::GameRunTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Records one missing piece by name.
    void Need(bool present, const std::string& what) {
        if (!present) ADD_FAILURE() << fs::path(GetParam()).filename().string() << ": " << what << " is missing";
    }
    // A null object counts as a missing child, so callers need not check the owner first.
    void NeedChild(const ash::GameObject* g, const std::string& owner, const char* path) {
        Need(g && g->transform()->Find(path), owner + " child \"" + path + "\"");
    }
};

// Pieces that later lines dereference are guarded by ASSERT, which ends the test, or by a null
// check that skips the part; everything else goes through Need and lets the test go on.
TEST_P(ContentContract, EveryReferenceTheCodeReadsIsThere) {
    // With -1 for the number, the path picks the level.
    ASSERT_TRUE(game::StartRun(-1, GetParam()));
    Frames(1);
    game::GameManagerScript* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    game::AssetsHolder* ah = gm->AH.Get();
    ASSERT_TRUE(ah) << "no AssetsHolder";

    // The registry's templates and art.
    const std::pair<const char*, const ash::Ref<ash::GameObject>*> templates[] = {
        {"zombieTemplate", &ah->zombieTemplate},           {"hearSignTemplate", &ah->hearSignTemplate},
        {"headShotParticle", &ah->headShotParticle},       {"bloodSplatterParticle", &ah->bloodSplatterParticle},
        {"keyStarParticle", &ah->keyStarParticle},         {"ringParticle", &ah->ringParticle},
        {"bloodPuddleTemplate", &ah->bloodPuddleTemplate}, {"doorBreakRubble", &ah->doorBreakRubble},
        {"doorSmallDustPuff", &ah->doorSmallDustPuff},     {"healthBarTemplate", &ah->healthBarTemplate},
        {"reanimationTemplate", &ah->reanimationTemplate}, {"dialogMenuTemplate", &ah->dialogMenuTemplate},
        {"colaTemplate", &ah->colaTemplate},               {"flashlightTemplate", &ah->flashlightTemplate},
        {"collectedCoinTemplate", &ah->collectedCoinTemplate}, {"greenTargetTemplate", &ah->greenTargetTemplate},
    };
    // The table holds pointers to the registry's own fields, so this tests the references
    // themselves, and the text beside each one serves only to name it in the failure.
    for (const auto& [name, ref] : templates) Need(static_cast<bool>(*ref), std::string("AssetsHolder.") + name);
    // `count` is the least length and `from` the first index that must be filled. The loop runs to
    // the list's real end, not to `count`. For speechTemplates (5, 1), entry 0 may be empty; a
    // list of 3 fails once for its length and still has entries 1 and 2 checked, and in a list of
    // 7 an empty entry 6 fails too.
    auto needList = [&](const char* name, const std::vector<ash::Ref<ash::GameObject>>& list, size_t count, size_t from) {
        Need(list.size() >= count, std::string("AssetsHolder.") + name + " (" + std::to_string(count) + " entries)");
        for (size_t i = from; i < list.size(); ++i)
            Need(static_cast<bool>(list[i]), std::string("AssetsHolder.") + name + "[" + std::to_string(i) + "]");
    };
    needList("speechTemplates", ah->speechTemplates, 5, 1);
    needList("gunshotParticles", ah->gunshotParticles, 4, 0);
    needList("pickUpObjTemplates", ah->pickUpObjTemplates, 26, 0);
    // Entry 0 may be empty here as well, while pickUpObjTemplates above must be filled from its
    // first entry.
    needList("pickUpModelTemplates", ah->pickUpModelTemplates, 23, 1);
    needList("lowPerformanceTemplates", ah->lowPerformanceTemplates, 4, 0);
    // For the two material lists only the length is checked, so an empty entry in them does not
    // show up here.
    Need(ah->lowPerformanceMat.size() >= 8, "AssetsHolder.lowPerformanceMat (8 materials)");
    Need(ah->deadCitizensMat.size() >= 10, "AssetsHolder.deadCitizensMat (10 materials)");
    Need(static_cast<bool>(ah->Z_AnimController), "AssetsHolder.Z_AnimController");
    // Each list must hold exactly three clips. The size is compared first, so the entries are read
    // only when they exist. All six lists share one message, which does not tell which of them
    // failed.
    for (const auto* clips : {&ah->maleFightAnimClip, &ah->maleMeleeAnimClip, &ah->malePrimaryAnimClip,
                              &ah->femaleFightAnimClip, &ah->femaleMeleeAnimClip, &ah->femalePrimaryAnimClip})
        Need(clips->size() == 3 && (*clips)[0] && (*clips)[1] && (*clips)[2], "AssetsHolder idle, walk and run clips");

    // What each template must carry for the code that makes it.
    auto part = [](const ash::Ref<ash::GameObject>& t) { return t.Get(); };
    // A template that is absent was already reported by the table above, so these checks skip it
    // and do not report it twice.
    if (auto* c = part(ah->collectedCoinTemplate))
        Need(c->GetComponent<game::CollectedCoinScript>(), "collectedCoinTemplate's CollectedCoinScript");
    if (auto* r = part(ah->reanimationTemplate))
        Need(r->GetComponent<game::ReanimationScript>(), "reanimationTemplate's ReanimationScript");
    if (auto* k = part(ah->keyStarParticle))
        Need(k->GetComponentInChildren<ash::ParticleSystem>(true), "keyStarParticle's ParticleSystem");
    if (auto* f = part(ah->flashlightTemplate)) Need(f->GetComponentInChildren<ash::Light>(true), "flashlightTemplate's Light");
    if (auto* bar = part(ah->healthBarTemplate)) {
        NeedChild(bar, "healthBarTemplate", "GreenFill");
        NeedChild(bar, "healthBarTemplate", "Emoji");
    }
    // Starts at 1 to match the list check above, which lets entry 0 be empty.
    for (size_t i = 1; i < ah->speechTemplates.size(); ++i)
        if (auto* s = part(ah->speechTemplates[i]))
            Need(s->GetComponent<game::TextPopupScript>(), "speechTemplates[" + std::to_string(i) + "]'s TextPopupScript");

    // The navigation surface and its rebuild service.
    ash::GameObject* surface = ash::GameObject::Find("EnviromentStatic/NavMeshSurface");
    Need(surface, "\"EnviromentStatic/NavMeshSurface\"");
    // The null test in front lets a level without the surface record three failures here and carry
    // on with the remaining checks.
    Need(surface && surface->GetComponent<ash::NavMeshSurface>(), "NavMeshSurface's NavMeshSurface");
    Need(surface && surface->GetComponent<game::RebakeScript>(), "NavMeshSurface's RebakeScript");
    Need(ash::GameObject::Find("EnviromentStatic/Blood"), "\"EnviromentStatic/Blood\"");
    Need(ash::GameObject::Find("EnviromentStatic/Ground"), "\"EnviromentStatic/Ground\"");

    // Characters: the parts the code finds by path and the references it keeps.
    for (const auto& o : gm->zombieList) {
        ash::GameObject* g = o.Get();
        auto* z = g ? g->GetComponent<game::ZombieScript>() : nullptr;
        // Empty entries and objects without a ZombieScript are passed over, not counted as faults;
        // the checks below apply to real zombies only.
        if (!z) continue;
        const std::string who = "zombie " + g->name;
        Need(static_cast<bool>(z->headObj), who + " headObj");
        Need(static_cast<bool>(z->torso), who + " torso");
        Need(static_cast<bool>(z->mainCollider), who + " mainCollider (child \"MainCollider\")");
        // Being set is not enough: the reference must lead to an object other than the zombie
        // itself.
        Need(static_cast<bool>(z->viewMeshFilter) && z->viewMeshFilter.Get() != g, who + " viewMeshFilter");
        Need(static_cast<bool>(z->eatAudioSource), who + " audio source");
        Need(static_cast<bool>(z->anim), who + " animator");
        Need(static_cast<bool>(z->leftThigh) && static_cast<bool>(z->rightThigh), who + " thighs");
    }
    // Listed survivors and the player go through the same checks. Empty references are dropped
    // while gathering, so the loop below can use each pointer directly. A player who is also in
    // humanList is checked twice, which at worst repeats a failure.
    std::vector<ash::GameObject*> people;
    for (const auto& o : gm->humanList)
        if (o) people.push_back(o.Get());
    if (gm->player) people.push_back(gm->player.Get());
    for (ash::GameObject* g : people) {
        auto* h = g->GetComponent<game::HumanScript>();
        if (!h) continue;
        const std::string who = "human " + g->name;
        Need(static_cast<bool>(h->headObj), who + " headObj");
        Need(static_cast<bool>(h->torso), who + " torso");
        Need(static_cast<bool>(h->mainCollider), who + " mainCollider");
        Need(static_cast<bool>(h->anim), who + " animator");
        Need(static_cast<bool>(h->rightHand), who + " right hand");
    }

    // The exit door's parts the level-end sequence uses.
    for (ash::GameObject* root : {ash::GameObject::Find("Enviroment")})
        for (ash::Transform* t : root ? root->transform()->children() : std::vector<ash::Transform*>{})
            if (t->gameObject()->name.find("ExitDoor") != std::string::npos)
                for (const char* child : {"Handle", "model", "CubeWhite", "CubeBlack"})
                    NeedChild(t->gameObject(), t->gameObject()->name, child);

    // Two-line popups ("+3" over "Coins", ammunition or cans) fit their templates in every
    // language, so no line is cut away.
    ash::GameObject* canvas = ash::GameObject::Find("Canvas");
    // Fatal, because the popups below are created under this canvas.
    ASSERT_TRUE(canvas);
    // The loops below switch through all languages, and the tests for the other levels run in the
    // same process, so the current one is kept for the last line to put back.
    const std::string before = game::Localization::CurrentLanguage();
    for (size_t number : {size_t{3}, size_t{4}}) {
        ash::GameObject* tmpl = number < ah->speechTemplates.size() ? ah->speechTemplates[number].Get() : nullptr;
        // An empty or absent template was already reported by the speechTemplates check.
        if (!tmpl) continue;
        // Works on a copy, so switching it on and rewriting its text leaves the level's template
        // as it was.
        ash::GameObject* popup = ash::Instantiate(*tmpl, canvas->transform());
        popup->SetActive(true);
        auto* text = popup->GetComponentInChildren<ash::Text>();
        auto* rt = text ? text->gameObject()->GetComponent<ash::RectTransform>() : nullptr;
        ASSERT_TRUE(text && rt);
        for (const std::string& language : game::Localization::Languages()) {
            // The language must be set before the texts are fetched below, since each key is
            // looked up anew for every language.
            game::Localization::SetLanguage(language, false);
            // Popup 4 is the coins' own; 3 carries every message over the survivor.
            const std::vector<const char*> keys = number == 4 ? std::vector<const char*>{"Speech/Coins"}
                                                               : std::vector<const char*>{"Speech/ColaCans", "Speech/MagnumAmmo",
                                                                                          "Speech/ShotgunAmmo"};
            for (const char* key : keys) {
                text->text = "+3\n" + game::Txt(key);
                // Compares the height the two lines ask for with the height of the text's own
                // rectangle, forgiving half a unit: a rectangle 100 high takes text up to 100.5.
                // The message names the template, the translated word and the language, so a
                // translation that is too tall can be found at once.
                Need(text->preferredSize().y <= rt->rect().height + 0.5f,
                     "room in speechTemplates[" + std::to_string(number) + "] for \"+3\" over \"" + game::Txt(key) + "\" (" + language + ")");
            }
        }
        // Removes this copy before the next template's popup is made.
        ash::DestroyImmediate(popup);
    }
    game::Localization::SetLanguage(before, false);
}

// Test names may hold only letters, digits and underscores, so the path is cut to its stem:
// ".../057.json" becomes "level057".
INSTANTIATE_TEST_SUITE_P(Shipped, ContentContract, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return "level" + fs::path(info.param).stem().string(); });

}  // namespace

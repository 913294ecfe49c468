/*
 * Spreads pictures and eye pills over the level's spawn places at random. awake adds the active
 * places to the lists the scene may already have filled, so it has to run before either spawn
 * method. Both spawn methods draw an index, build an item from a template, put it at the drawn
 * place and then erase that place from its list. The lists are thus the shared record of what is
 * still free: a later call goes on with what an earlier one left.
 */
#include "game/ItemsSpawner.h"

#include "game/ItemSpawnPlace.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/scene/FieldCodecs.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Template.h"

#include <algorithm>

namespace gloam {
namespace {

// Puts a new item at the place: its pose first, then under the place keeping that pose.
void putAt(SceneObject& item, ItemSpawnPlace& place) {
    Transform& t = item.transform();
    t.setPosition(place.transform().position());
    t.setRotation(place.transform().rotation());
    t.setParent(&place.transform(), true);
}

}  // namespace

// Sorts the places by their flags: one with neither flag goes into no list here, and an inactive
// one is passed over.
void ItemsSpawner::awake() {
    std::vector<ItemSpawnPlace*> places;
    scene().findAll(places, true);
    for (ItemSpawnPlace* p : places) {
        if (!p->sceneObject().activeInScene()) continue;
        // A place the scene already lists is not taken twice, or it could receive two items.
        const auto listed = [p](const std::vector<Ref<ItemSpawnPlace>>& list) {
            return std::any_of(list.begin(), list.end(), [p](const Ref<ItemSpawnPlace>& r) { return r == p; });
        };
        // Both lists are checked, so a place the scene lists for pills stays a pill place even
        // when its flags say pictures.
        if (listed(m_picturesSpawnPoints) || listed(m_eyePillsSpawnPoints)) continue;
        // A place marked for both serves pictures only.
        if (p->m_paperSpawnPoint) m_picturesSpawnPoints.emplace_back(p).setFieldName("m_picturesSpawnPoints");
        else if (p->m_eyePillsSpawnPoint) m_eyePillsSpawnPoints.emplace_back(p).setFieldName("m_eyePillsSpawnPoints");
    }
}

// Each turn uses up one template, built or not, so the loop ends even when no template can be
// built. With 3 pictures wanted, 5 good templates and 2 places, two are made and the third turn
// finds no place left. A count of zero or less makes nothing.
void ItemsSpawner::SpawnPictures(int maxPictCount) {
    Random& random = runtime().random();
    int made = 0;
    while (made < maxPictCount) {
        if (m_picturesPrefabs.empty() || m_picturesSpawnPoints.empty()) {
            log::warn("spawner", "{} of {} pictures placed: no picture {} left", made, maxPictCount,
                      m_picturesPrefabs.empty() ? "template" : "place");
            return;
        }
        r_point = random.range(0, static_cast<int>(m_picturesSpawnPoints.size()));
        r_pictPref = random.range(0, static_cast<int>(m_picturesPrefabs.size()));
        const Template* t = m_picturesPrefabs[static_cast<size_t>(r_pictPref)];
        // The pointer is copied out first, because erasing moves the next template into position
        // r_pictPref.
        m_picturesPrefabs.erase(m_picturesPrefabs.begin() + r_pictPref);
        // A template that cannot be built is dropped and another one drawn; its place stays free.
        SceneObject* picture = t ? instantiate(*t, scene()) : nullptr;
        if (!picture) {
            log::warn("spawner", "picture template {} could not be created; another one is drawn",
                      t ? "'" + t->name() + "'" : std::string("(none)"));
            continue;
        }
        putAt(*picture, *m_picturesSpawnPoints[static_cast<size_t>(r_point)]);
        // Erased after putAt, which still needs r_point to index this place.
        m_picturesSpawnPoints.erase(m_picturesSpawnPoints.begin() + r_point);
        ++made;
    }
}

void ItemsSpawner::SpawnPills() {
    if (m_maxPillsCount <= 0) return;
    if (!m_eyePillsPrefab) {
        log::warn("spawner", "no eye pills template; none of {} eye pills placed", m_maxPillsCount);
        return;
    }
    Random& random = runtime().random();
    int made = 0;
    // With m_maxPillsCount 5 and 3 places, three turns make pills and the last two find the list
    // empty; the line after the loop then reports 3 of 5.
    for (int i = 0; i < m_maxPillsCount; ++i) {
        if (m_eyePillsSpawnPoints.empty()) continue;
        r_point = random.range(0, static_cast<int>(m_eyePillsSpawnPoints.size()));
        SceneObject* pills = instantiate(*m_eyePillsPrefab, scene());
        // The one template failed; the next repetitions would fail the same way.
        if (!pills) {
            log::warn("spawner", "eye pills template '{}' could not be created; {} of {} eye pills placed",
                      m_eyePillsPrefab->name(), made, m_maxPillsCount);
            return;
        }
        putAt(*pills, *m_eyePillsSpawnPoints[static_cast<size_t>(r_point)]);
        m_eyePillsSpawnPoints.erase(m_eyePillsSpawnPoints.begin() + r_point);
        ++made;
    }
    if (made < m_maxPillsCount) log::info("spawner", "{} of {} eye pills placed: one on every pill place", made, m_maxPillsCount);
}

GLOAM_COMPONENT_BEGIN(ItemsSpawner)
    t.field("m_maxPillsCount", &ItemsSpawner::m_maxPillsCount);
    t.field("m_picturesPrefabs", &ItemsSpawner::m_picturesPrefabs);
    t.field("m_eyePillsPrefab", &ItemsSpawner::m_eyePillsPrefab);
    t.field("m_picturesSpawnPoints", &ItemsSpawner::m_picturesSpawnPoints);
    t.field("m_eyePillsSpawnPoints", &ItemsSpawner::m_eyePillsSpawnPoints);
    t.state("r_point", &ItemsSpawner::r_point);
    t.state("r_pictPref", &ItemsSpawner::r_pictPref);
    t.op("SpawnPictures", &ItemsSpawner::SpawnPictures, {"maxPictCount"});
    t.op("SpawnPills", &ItemsSpawner::SpawnPills);
GLOAM_COMPONENT_END

}  // namespace gloam

#pragma once
// Places a game's pictures and eye pills at random among the level's spawn places, so no
// two games of a level look alike. It sits beside the game controller, gathers the places
// when it loads, and is asked once before the game's first frame for the pictures and then
// the pills. Every item takes its place out of the list (a place holds at most one item),
// and every picture its template (a template is used once a game).

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/Registry.h"

#include <vector>

namespace gloam {

class ItemSpawnPlace;
class Template;

class ItemsSpawner : public Component {
    GLOAM_COMPONENT(ItemsSpawner)
public:
    int m_maxPillsCount = 0;
    std::vector<Template*> m_picturesPrefabs;
    Template* m_eyePillsPrefab = nullptr;
    std::vector<Ref<ItemSpawnPlace>> m_picturesSpawnPoints;
    std::vector<Ref<ItemSpawnPlace>> m_eyePillsSpawnPoints;

private:
    int r_point = 0;    // index of the place drawn last
    int r_pictPref = 0; // index of the picture template drawn last

public:
    void awake() override;

    // Creates maxPictCount pictures, each from a template not used yet at a free picture
    // place. When templates or places run out first, the pictures made so far stay and a
    // log line says how many of how many were placed.
    void SpawnPictures(int maxPictCount);
    // Creates m_maxPillsCount eye pills, or one per pill place when there are fewer places.
    void SpawnPills();
};

}  // namespace gloam

#pragma once

// The names the behaviour machine writes, compares and uses as keys: the keys of an enemy's `m` and `def`
// dictionaries, its state names and its once-played clips. One group of the shared engine-name table, so it
// is made on first use and freed with the other engine names at shutdown. A kind that needs a name not
// listed adds one line to its section.

#include "core/engine_names.hpp"

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

namespace oskel {

struct BehaviourStrings {
    // Keys of `m`. The frame owns "init" and "sg"; the others belong to the kinds.
    struct MKeys {
        godot::StringName init = "init", sg = "sg", hit = "hit", from = "from", last = "last",
                          popped = "popped", dest = "dest", fa = "fa", fr = "fr", stone = "stone", n = "n",
                          target = "target", mate = "mate";
    } m;
    // Keys of `def`.
    struct DefKeys {
        godot::StringName dmg = "dmg", toll_every = "toll_every";
    } def;
    // State names the kinds write or compare. "throw" is spelt throw_ (a keyword).
    struct States {
        godot::String sleep = "sleep", wake = "wake", rise = "rise", hunt = "hunt", aim = "aim",
                      dash = "dash", up = "up", wind = "wind", bash = "bash", rest = "rest", lash = "lash",
                      crouch = "crouch", air = "air", land = "land", charge = "charge", stun = "stun",
                      curl = "curl", roll = "roll", dizzy = "dizzy", throw_ = "throw", plant = "plant",
                      fire = "fire", spit = "spit", fuse = "fuse", under = "under", mark = "mark",
                      burst = "burst", breath = "breath", pull = "pull", sing = "sing", raise = "raise",
                      mup = "mup", toll = "toll", cast = "cast", spin = "spin", slam = "slam",
                      swing = "swing", birth = "birth", out = "out", gone = "gone", in = "in",
                      stone = "stone", fly = "fly", dive = "dive", pods = "pods", sun = "sun",
                      pillars = "pillars", hold = "hold", dying = "dying", channel = "channel", heal = "heal";
    } state;
    // Clips the kinds play once (play_once_clip), and the sprite names they switch to.
    struct Clips {
        godot::String mimic_wake = "mimic_wake", heap_rise = "heap_rise", warden_bash = "warden_bash",
                      lasher_sweep = "lasher_sweep", leaper_crouch = "leaper_crouch",
                      leaper_air = "leaper_air", leaper_land = "leaper_land", tusker_wind = "tusker_wind",
                      tusker_charge = "tusker_charge", tusker_stun = "tusker_stun",
                      bramble_curl = "bramble_curl", bramble_ball = "bramble_ball",
                      raiser_channel = "raiser_channel", slinger_throw = "slinger_throw",
                      juggler_throw = "juggler_throw", sapper_plant = "sapper_plant",
                      totem_fire = "totem_fire", weaver_spit = "weaver_spit", shaman_heal = "shaman_heal",
                      bloater_fuse = "bloater_fuse", thornworm_mound = "thornworm_mound",
                      thornworm_burst = "thornworm_burst", lancer_aim = "lancer_aim",
                      lancer_fire = "lancer_fire", drake_breath = "drake_breath",
                      lodestone_pull = "lodestone_pull", chorister_sing = "chorister_sing",
                      mirror_up = "mirror_up", toller_ring = "toller_ring",
                      inquisitor_cast = "inquisitor_cast", golem_slam = "golem_slam",
                      cocoon_birth = "cocoon_birth", blinker_out = "blinker_out", blinker_in = "blinker_in",
                      gargoyle_wake = "gargoyle_wake", gargoyle_dive = "gargoyle_dive",
                      collector_slam = "collector_slam", collector_throw = "collector_throw",
                      treant_slam = "treant_slam", forgemaster_slam = "forgemaster_slam",
                      forgemaster_cast = "forgemaster_cast", bishop_cast = "bishop_cast",
                      toll_suffix = "_toll";
    } clip;
    struct Sprites {
        godot::String mimic = "mimic", heap = "heap", gargoyle = "gargoyle", saint = "saint",
                      saint_stone = "saint_stone", seraph = "seraph";
    } sprite;
    // Kind names the kinds compare.
    struct Kinds {
        godot::String seraph = "seraph";
    } kind;
};

inline const BehaviourStrings &behaviour_strings() {
    return engine_names<BehaviourStrings>();
}

} // namespace oskel

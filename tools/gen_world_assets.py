#!/usr/bin/env python3
"""Writes the worlds the game cycles through (Prefabs/Levels/Level1, Level2, ...;
the game counts them), one per entry of WORLDS,
each a chain of mines joined by bridges behind paid passageways, with every
mine's structures, scenery, palette and prices, and the tuning numbers all
mines share (Data/Tuning.json).

    python3 tools/gen_world_assets.py [asset-root]

The pieces a mine nests (pit, ladder column, elevator, worker house,
passageway, pit camera) are written by the other generators; this one places
them and sets what differs per mine. Every price, reward and worker cost of a
mine is in WORLDS below and nowhere else. Standard library only.

Layout in a mine's own space: the pit of 5 x 5 around the origin with its
landing along -z, the rim at height 1, the ground out to x +-14 and z -17.5 ..
16.5 with a fence along its outer edge. Mines stand MINE_SPACING apart along
+x; a bridge spans the gap between one mine's east edge and the next one's
west edge, and the passageway's gate closes the bridge's mouth.
"""
import random
import sys

sys.dont_write_bytecode = True  # keep tools/ free of caches
from asset_common import asset_root, lit, r3, write_json
import gen_economy_assets as economy
import gen_level_assets as level
import gen_structure_assets as structures

MINE_SPACING = 36.0
EDGE_X = 14.0  # the ground's east and west edges
EDGE_Z = (-17.5, 16.5)  # its south and north edges
SURFACE = level.SURFACE
GAP = 1.5  # half the width of a bridge and of the fence's opening for it
FENCE_H = 2.0  # the invisible part: high enough that no one steps or jumps over
FENCE_T = 0.3
# The worker house: its door and pad towards the pit's west rim, far enough
# from the rim's fence that the pad has room for a miner.
HOUSE_AT = ((-4.6, SURFACE, -3.3), (0, -90, 0))


def house_at(pit_width):
    """The house's place beside a pit `pit_width` blocks across: as far from
    its west rim as beside the first world's."""
    x, y, z = HOUSE_AT[0]
    return (x - (pit_width - level.GRID[0]) * level.BLOCK / 2.0, y, z)


# The passageway's gate across the bridge's mouth, its pad on the ground.
PASSAGE_AT = ((EDGE_X - 0.2, SURFACE, 0.0), (0, 90, 0))

# Pads of the buildable structures, in the order they are built: three rows
# behind the pit's far rim, inner ones first, then the two rows' wings; the
# sell area last, behind them.
PADS = [(-1.25, 3.4), (1.25, 3.4), (-3.75, 3.4), (3.75, 3.4),
        (-1.25, 6.4), (1.25, 6.4), (-3.75, 6.4), (3.75, 6.4),
        (-1.25, 9.4), (1.25, 9.4), (-3.75, 9.4), (3.75, 9.4),
        (-6.25, 3.4), (6.25, 3.4), (-6.25, 6.4), (6.25, 6.4)]
SELL_PAD = (0.0, 12.6)

# ---------------------------------------------------------------- tuning --
#
# Per world: its pit's width in blocks (tools/gen_level_assets.py writes a pit of each).
# Per mine: the worker house's price, the worker and upgrade prices (and their
# rise per worker and per grade), the passageway's price as a share of what
# the town pays when it is finished (the last passageway of a world opens the
# win panel), the structures as (name, shape, blocks across, up, deep, items
# to finish, money per item), the sell area's money per item, and the look of
# the pit's layers (see PitStyle in src/level/pit_style.h). Shapes: "House"
# (a gable roof), "Tower" (a pointed roof).
#
# The pacing: a town of sixteen structures, each finished within a couple of
# minutes of the last, and a passageway that the town's money pays about when
# the last one stands, so that no mine ends in a long wait for the way on. A
# new world's first worker house costs more than its first structures pay, so
# that it is something to work for again (what the player brings from the
# last world goes into the miner, src/economy/carry_over.h).

SHAPES = ["House", "Tower", "House", "House", "Tower", "House", "House", "Tower", "House", "Tower",
          "House", "Tower", "House", "House", "Tower", "House"]
# Inner ones two blocks across, so that the ways between them to the rows
# behind stay wide.
GRIDS = [(2, 2, 2), (2, 3, 2), (3, 2, 2), (2, 2, 2), (2, 3, 2), (2, 2, 2), (3, 3, 2), (2, 4, 2),
         (2, 3, 2), (2, 4, 2), (3, 3, 2), (2, 5, 2), (3, 2, 2), (3, 3, 2), (2, 4, 2), (3, 3, 2)]


def town(names, prices, rewards):
    assert len(names) == len(prices) == len(rewards) <= len(PADS)
    return [(n, s, g, p, r) for n, s, g, p, r in zip(names, SHAPES, GRIDS, prices, rewards)]


def town_money(plan):
    return sum(p * r for _, _, _, p, r in plan["town"])


def passage_price(plan):
    return int(round(plan["passageShare"] * town_money(plan), -2))


# The looks of a world's layers: which pattern families its layers pick from,
# its kinds from commonest to rarest with their shares at the surface and
# deep down, and its cast over the kinds' colours.
STYLE_FIELDS = {
    "Meadow": {"patterns": ["Stripes", "Rings", "Checker", "Spots"],
               "kinds": ["Soil", "Wood", "Stone", "Diamonds"],
               "shares": [0.62, 0.2, 0.15, 0.03], "deepShares": [0.34, 0.18, 0.3, 0.18],
               "deepAt": 16, "tint": [1.0, 1.0, 1.0]},
    "Orchard": {"patterns": ["Spots", "Diamond", "Stripes", "Checker"],
                "kinds": ["Soil", "Wood", "Stone", "Diamonds"],
                "shares": [0.55, 0.28, 0.14, 0.03], "deepShares": [0.3, 0.24, 0.28, 0.18],
                "deepAt": 18, "tint": [1.06, 0.94, 0.9]},
    "Dunes": {"patterns": ["Waves", "Diamond", "Stripes", "Cross"],
              "kinds": ["Soil", "Stone", "Wood", "Diamonds"],
              "shares": [0.6, 0.3, 0.08, 0.02], "deepShares": [0.28, 0.42, 0.1, 0.2],
              "deepAt": 20, "tint": [1.18, 1.0, 0.72]},
    "Canyon": {"patterns": ["Stripes", "Waves", "Cross", "Rings"],
               "kinds": ["Stone", "Soil", "Wood", "Diamonds"],
               "shares": [0.5, 0.38, 0.1, 0.02], "deepShares": [0.5, 0.18, 0.12, 0.2],
               "deepAt": 22, "tint": [1.16, 0.78, 0.62]},
    "Snow": {"patterns": ["Rings", "Spots", "Checker", "Waves", "Cross"],
             "kinds": ["Stone", "Soil", "Wood", "Diamonds"],
             "shares": [0.55, 0.3, 0.13, 0.02], "deepShares": [0.4, 0.2, 0.15, 0.25],
             "deepAt": 22, "tint": [0.86, 0.96, 1.16]},
    "Glacier": {"patterns": ["Diamond", "Cross", "Rings", "Waves", "Spots"],
                "kinds": ["Stone", "Diamonds", "Soil", "Wood"],
                "shares": [0.6, 0.06, 0.3, 0.04], "deepShares": [0.45, 0.3, 0.15, 0.1],
                "deepAt": 24, "tint": [0.8, 0.92, 1.2]},
    "Oasis": {"patterns": ["Rings", "Spots", "Diamond", "Waves"],
              "kinds": ["Soil", "Wood", "Stone", "Diamonds"],
              "shares": [0.52, 0.3, 0.15, 0.03], "deepShares": [0.3, 0.25, 0.27, 0.18],
              "deepAt": 18, "tint": [1.1, 1.04, 0.8]},
    "Mesa": {"patterns": ["Stripes", "Cross", "Checker", "Waves"],
             "kinds": ["Stone", "Soil", "Wood", "Diamonds"],
             "shares": [0.48, 0.4, 0.1, 0.02], "deepShares": [0.46, 0.22, 0.12, 0.2],
             "deepAt": 20, "tint": [1.2, 0.86, 0.66]},
    "Saltflat": {"patterns": ["Checker", "Diamond", "Spots", "Stripes"],
                 "kinds": ["Stone", "Diamonds", "Soil", "Wood"],
                 "shares": [0.56, 0.05, 0.34, 0.05], "deepShares": [0.45, 0.25, 0.22, 0.08],
                 "deepAt": 20, "tint": [1.14, 1.12, 1.1]},
    "Savanna": {"patterns": ["Waves", "Spots", "Rings", "Cross"],
                "kinds": ["Soil", "Wood", "Stone", "Diamonds"],
                "shares": [0.5, 0.34, 0.13, 0.03], "deepShares": [0.3, 0.28, 0.24, 0.18],
                "deepAt": 20, "tint": [1.12, 0.98, 0.7]},
    "Badlands": {"patterns": ["Stripes", "Diamond", "Cross", "Checker"],
                 "kinds": ["Stone", "Soil", "Wood", "Diamonds"],
                 "shares": [0.55, 0.33, 0.1, 0.02], "deepShares": [0.52, 0.16, 0.1, 0.22],
                 "deepAt": 22, "tint": [1.06, 0.82, 0.74]},
    "Volcano": {"patterns": ["Cross", "Rings", "Waves", "Diamond"],
                "kinds": ["Stone", "Diamonds", "Soil", "Wood"],
                "shares": [0.62, 0.06, 0.28, 0.04], "deepShares": [0.5, 0.3, 0.14, 0.06],
                "deepAt": 22, "tint": [0.8, 0.66, 0.64]},
    "Tundra": {"patterns": ["Spots", "Stripes", "Checker", "Cross"],
               "kinds": ["Soil", "Stone", "Wood", "Diamonds"],
               "shares": [0.5, 0.36, 0.12, 0.02], "deepShares": [0.3, 0.4, 0.1, 0.2],
               "deepAt": 22, "tint": [0.92, 0.96, 0.98]},
    "Taiga": {"patterns": ["Waves", "Checker", "Rings", "Stripes"],
              "kinds": ["Wood", "Soil", "Stone", "Diamonds"],
              "shares": [0.42, 0.38, 0.17, 0.03], "deepShares": [0.3, 0.22, 0.28, 0.2],
              "deepAt": 22, "tint": [0.88, 1.0, 0.9]},
    "Fjord": {"patterns": ["Stripes", "Waves", "Diamond", "Spots"],
              "kinds": ["Stone", "Soil", "Wood", "Diamonds"],
              "shares": [0.58, 0.26, 0.14, 0.02], "deepShares": [0.46, 0.18, 0.12, 0.24],
              "deepAt": 24, "tint": [0.78, 0.9, 1.06]},
    "Aurora": {"patterns": ["Rings", "Diamond", "Cross", "Waves", "Spots"],
               "kinds": ["Stone", "Diamonds", "Soil", "Wood"],
               "shares": [0.6, 0.07, 0.28, 0.05], "deepShares": [0.42, 0.32, 0.16, 0.1],
               "deepAt": 24, "tint": [0.86, 1.02, 1.1]},
    "Crystal": {"patterns": ["Diamond", "Checker", "Rings", "Cross"],
                "kinds": ["Stone", "Diamonds", "Soil", "Wood"],
                "shares": [0.58, 0.1, 0.27, 0.05], "deepShares": [0.4, 0.36, 0.16, 0.08],
                "deepAt": 24, "tint": [0.94, 0.86, 1.16]},
    "Steppe": {"patterns": ["Waves", "Stripes", "Spots", "Checker"],
               "kinds": ["Soil", "Stone", "Wood", "Diamonds"],
               "shares": [0.58, 0.24, 0.15, 0.03], "deepShares": [0.32, 0.32, 0.14, 0.22],
               "deepAt": 22, "tint": [1.04, 1.02, 0.82]},
    "Lagoon": {"patterns": ["Rings", "Waves", "Spots", "Diamond"],
               "kinds": ["Soil", "Stone", "Diamonds", "Wood"],
               "shares": [0.56, 0.3, 0.06, 0.08], "deepShares": [0.3, 0.34, 0.26, 0.1],
               "deepAt": 24, "tint": [1.08, 1.06, 0.92]},
    "Icecave": {"patterns": ["Cross", "Rings", "Checker", "Diamond"],
                "kinds": ["Stone", "Diamonds", "Soil", "Wood"],
                "shares": [0.62, 0.1, 0.24, 0.04], "deepShares": [0.44, 0.36, 0.14, 0.06],
                "deepAt": 26, "tint": [0.76, 0.86, 1.14]},
    "Polar": {"patterns": ["Spots", "Cross", "Waves", "Stripes", "Rings"],
              "kinds": ["Stone", "Soil", "Diamonds", "Wood"],
              "shares": [0.6, 0.3, 0.06, 0.04], "deepShares": [0.46, 0.16, 0.32, 0.06],
              "deepAt": 26, "tint": [0.96, 0.98, 1.04]},
    "Summit": {"patterns": ["Cross", "Stripes", "Spots", "Diamond", "Waves"],
               "kinds": ["Stone", "Soil", "Diamonds", "Wood"],
               "shares": [0.64, 0.26, 0.06, 0.04], "deepShares": [0.5, 0.14, 0.3, 0.06],
               "deepAt": 26, "tint": [0.9, 0.92, 0.98]},
}


# The numbers every mine shares, read by the game at start (Data/Tuning.json):
# the first layers' item counts, coins, the loose items' life, the workers'
# prices and growth, the player's and workers' speeds and loads, the pit's soil
# and the layers where the air wall and the elevator start, the load
# transition's start and the camera's drag.
TUNING = {
    "minInitNum": 0,
    "maxInitNum": 1,
    "coinLayerCount": 25,
    "coinValue": 50,
    "sellPrice": 1,
    "itemDisappearTime": 15,
    "workerGradeUpIncreasement": 100,
    "workerPriceIncreasement": 500,
    "maxWorkerNumPerLevel": 5,
    "playerMovementSpeed": 2.5,
    "playerLoadCapacity": 50,
    "workerBasicLoadCapacity": 11,
    "workerIncreaseLoadCapacity": 1,
    "workerBasicSpeed": 1.9,
    "workerIncreaseSpeed": 0.1,
    "soilThickness": 0.25,
    "activeAirWallLayerIndex": 7,
    "activeElevatorLayerIndex": 0,
    "interludeTime": -2.5,
    "cameraMoveSensitivity": 5.0,
}

# Later worlds: chains of short mines, each a town of eleven to fourteen on the
# way to its passageway (more along the chain, none much bigger than the
# first mines' largest, so that something new is never far off). A world's first mine
# asks more for its worker house than its first structures pay (the new
# world's start); later mines of a world are reached with the last one's
# savings and ask less. Prices, rewards and costs rise along the chain.
TOWN_PRICES = [10, 20, 30, 40, 50, 60, 80, 100, 110, 120, 130, 140, 140, 150]
TOWN_ENDS = ["Gate", "Market", "Keep", "Square"]
TOWN_REWARDS = [0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 8, 9, 9, 10]  # on top of the world's and the mine's base
WORLD2 = {"house": 450, "later_house": 500, "worker": 300, "reward": 3, "sell": 5, "workshop": 10}
WORLD3 = {"house": 650, "later_house": 650, "worker": 400, "reward": 4, "sell": 6, "workshop": 12}


def later_mine(world, k, theme, names, pit=None):
    """Mine k (from 0) of a later world. Its rewards grow by a quarter a mine,
    and its passageway asks most of its town's money, so that the savings
    brought from the mine before pay only a part of it: each town is built
    before the way on opens."""
    grow = 1.25 ** k
    n = min(len(TOWN_PRICES), 11 + k // 2)
    prices = [int(round(p * (1.0 + 0.03 * k) / 5.0)) * 5 for p in TOWN_PRICES[:n]]
    rewards = [int(round((world["reward"] + r) * grow)) for r in TOWN_REWARDS[:n]]
    # The last ones of a longer town are named after the place.
    names = (names + [f"{theme} {x}" for x in TOWN_ENDS if f"{theme} {x}" not in names])[:n]
    worker = int(round(world["worker"] * grow, -1))
    house = world["house"] if k == 0 else int(round(world["later_house"] * grow, -1))
    plan = {"theme": theme, "house": house,
            "worker": worker, "workerRise": 0.5, "upgrade": worker // 2, "upgradeRise": 0.4,
            "passageShare": 0.62 if k == 0 else 0.85, "sell": int(round(world["sell"] * grow)),
            "workshop": int(round(world["workshop"] * grow)),
            "town": town(names, prices, rewards)}
    if pit:
        plan["pit"] = pit
    return plan


WORLDS = [
    {"pit": 10, "mines": [
        {"theme": "Meadow", "house": 120, "worker": 150, "workerRise": 0.5, "upgrade": 100,
         "upgradeRise": 0.4, "passageShare": 0.7, "sell": 4, "workshop": 8,
         "town": town(["Shed", "Tower", "Hall", "Cabin", "Mill", "Store", "Manor", "Belfry", "Bakery",
                       "Clocktower", "Guildhall", "Steeple", "Smithy", "Chapel", "Watermill", "Town Hall"],
                      [10, 20, 30, 40, 50, 60, 80, 100, 110, 120, 130, 150, 160, 170, 180, 200],
                      [2, 3, 4, 5, 6, 7, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13])},
        {"theme": "Orchard", "house": 600, "worker": 400, "workerRise": 0.5, "upgrade": 200,
         "upgradeRise": 0.4, "passageShare": 0.9, "sell": 6,
         "town": town(["Barn", "Silo", "Cottage", "Granary", "Lookout", "Inn", "Farmhouse", "Spire",
                       "Cider Mill", "Windmill", "Market", "Bell Tower", "Dairy", "Orangery", "Press House",
                       "Harvest Hall"],
                      [20, 30, 40, 60, 80, 100, 120, 150, 160, 170, 180, 200, 210, 220, 230, 250],
                      [5, 6, 6, 7, 8, 9, 10, 11, 12, 12, 13, 14, 14, 15, 15, 16])},
    ]},
    {"pit": 12, "mines": [
        later_mine(WORLD2, 0, "Dunes", ["Tent", "Minaret", "Bazaar", "Kiln", "Watchtower", "Caravanserai",
                                        "Palace", "Obelisk", "Bathhouse", "Sun Tower", "Library"]),
        later_mine(WORLD2, 1, "Canyon", ["Hut", "Lookout", "Smelter", "Saloon", "Derrick", "Depot", "Ranch",
                                         "Beacon", "Mill House", "Water Tower", "Courthouse"]),
        later_mine(WORLD2, 2, "Oasis", ["Well", "Palm Tower", "Cistern", "Date Store", "Pavilion", "Fountain",
                                        "Garden House", "Dovecote", "Tea House", "Aqueduct", "Water Court"],
                   pit=10),
        later_mine(WORLD2, 3, "Mesa", ["Adobe", "Kiva", "Trading Post", "Pueblo", "Mesa Tower", "Chapel",
                                       "Granary", "Sky Ladder", "Potter's House", "Cliff House", "Sun Hall"],
                   pit=14),
        later_mine(WORLD2, 4, "Saltflat", ["Salt Shed", "Evaporator", "Brine House", "Weigh House", "Crane",
                                           "Packing Hall", "Salt Tower", "Boiling House", "Warehouse",
                                           "Signal Tower", "Salt Exchange"]),
        later_mine(WORLD2, 5, "Savanna", ["Lodge", "Lookout Post", "Boma", "Ranger Hut", "Baobab House",
                                          "Safari Camp", "Water Hole", "Grain Tower", "Drum House",
                                          "Chief's Hall", "Sky Watch"], pit=10),
        later_mine(WORLD2, 6, "Badlands", ["Shack", "Windpump", "Assay Hut", "Cantina", "Headframe",
                                           "Bunkhouse", "Stamp Mill", "Fire Tower", "Jailhouse",
                                           "Bank", "Opera House"], pit=14),
        later_mine(WORLD2, 7, "Volcano", ["Ash Hut", "Vent Tower", "Foundry", "Glass Works", "Lava Forge",
                                          "Obsidian Hall", "Fire Temple", "Ember Spire", "Sulphur Works",
                                          "Cinder Keep", "Magma Hall"]),
        later_mine(WORLD2, 8, "Steppe", ["Felt Tent", "Horse Post", "Herder's Hut", "Wind Shrine",
                                         "Caravan Stop", "Archer Tower", "Khan's Tent", "Grass Temple",
                                         "Saddlery", "Moot Hall", "Sky Pavilion"], pit=12),
        later_mine(WORLD2, 9, "Lagoon", ["Beach Hut", "Pier", "Net House", "Coral Shop", "Lagoon Tower",
                                         "Shell Temple", "Dive House", "Palm Hall", "Harbour Light",
                                         "Sea Market", "Pearl Palace"], pit=14),
    ]},
    {"pit": 14, "mines": [
        later_mine(WORLD3, 0, "Snow", ["Igloo", "Steeple", "Lodge", "Sauna", "Tower", "Chalet", "Hall",
                                       "Lighthouse", "Boathouse", "Ice Tower", "Great Lodge"]),
        later_mine(WORLD3, 1, "Glacier", ["Cabin", "Spire", "Forge", "Observatory", "Citadel", "Keep",
                                          "Castle", "Pinnacle", "Armoury", "Frost Tower", "Throne Hall"]),
        later_mine(WORLD3, 2, "Tundra", ["Yurt", "Reindeer Shed", "Smokehouse", "Trading Hut", "Drum Tower",
                                         "Fur Store", "Longhouse", "Moss Tower", "Elder Hall", "Sled Works",
                                         "Northern Hall"], pit=12),
        later_mine(WORLD3, 3, "Taiga", ["Log Cabin", "Sawmill", "Trapper's Hut", "Resin Works", "Fire Watch",
                                        "Timber Hall", "Wood Chapel", "Tall Tower", "Bear Lodge",
                                        "Carpenter's Hall", "Forest Keep"]),
        later_mine(WORLD3, 4, "Fjord", ["Fish Hut", "Net Loft", "Boat Shed", "Harbour Tower", "Smokery",
                                        "Stave Church", "Rope Walk", "Sea Beacon", "Jarl's Hall",
                                        "Ship House", "Fjord Keep"], pit=12),
        later_mine(WORLD3, 5, "Aurora", ["Star Hut", "Sky Mast", "Lantern House", "Dream Lodge",
                                         "Light Tower", "Night Hall", "Glow Spire", "Moon House",
                                         "Aurora Temple", "Comet Tower", "Sky Palace"]),
        later_mine(WORLD3, 6, "Crystal", ["Geode Hut", "Prism Tower", "Cutter's House", "Quartz Hall",
                                          "Crystal Spire", "Facet House", "Gem Vault", "Shard Tower",
                                          "Jeweller's Hall", "Lens Tower", "Crystal Keep"], pit=12),
        later_mine(WORLD3, 7, "Summit", ["Shelter", "Cairn Tower", "Hut of Ropes", "Base Camp", "Peak Watch",
                                         "Alpine Hall", "Cable House", "Eagle Spire", "Mountain Inn",
                                         "Cloud Tower", "Summit Palace"]),
        later_mine(WORLD3, 8, "Icecave", ["Ice Hut", "Icicle Tower", "Cold Store", "Echo Hall", "Frost Forge",
                                          "Blue Vault", "Cave Chapel", "Deep Spire", "Ice Market",
                                          "Hall of Echoes", "Frozen Throne"], pit=12),
        later_mine(WORLD3, 9, "Polar", ["Research Hut", "Radio Mast", "Supply Depot", "Polar Lab",
                                        "Weather Tower", "Ice Station", "Penguin House", "Pole Beacon",
                                        "Expedition Hall", "Star Dome", "Polar Citadel"]),
    ]},
]

# ---------------------------------------------------------------- palette --
#
# Per theme: grass, the ground's sides, the pit's dirt wall, the decor (leaves,
# trunk, rock, and the decor's shape), and the town's walls and roofs (one
# pair per structure, cycled).

THEMES = {
    "Meadow": {"grass": (0.48, 0.74, 0.32), "side": (0.70, 0.50, 0.32), "wall": (0.72, 0.52, 0.34),
               "leaves": (0.2, 0.48, 0.2), "trunk": (0.5, 0.33, 0.18), "rock": (0.6, 0.6, 0.62),
               "decor": "round", "scatter": ["tree", "tree", "rock", "flowers"],
               "walls": [(0.95, 0.88, 0.72), (0.82, 0.84, 0.88), (0.93, 0.8, 0.62)],
               "roofs": [(0.78, 0.3, 0.22), (0.3, 0.45, 0.7), (0.45, 0.62, 0.3)]},
    "Orchard": {"grass": (0.62, 0.8, 0.3), "side": (0.66, 0.46, 0.3), "wall": (0.68, 0.5, 0.36),
                "leaves": (0.92, 0.55, 0.66), "trunk": (0.45, 0.3, 0.2), "rock": (0.66, 0.62, 0.58),
                "decor": "round", "scatter": ["tree", "hay", "tree", "tree", "rock", "hay"],
                "walls": [(0.98, 0.93, 0.8), (0.9, 0.76, 0.6), (0.85, 0.9, 0.8)],
                "roofs": [(0.55, 0.2, 0.3), (0.85, 0.55, 0.2), (0.35, 0.3, 0.55)]},
    "Dunes": {"grass": (0.92, 0.8, 0.52), "side": (0.86, 0.62, 0.38), "wall": (0.88, 0.62, 0.4),
              "leaves": (0.42, 0.62, 0.32), "trunk": (0.42, 0.6, 0.3), "rock": (0.8, 0.58, 0.4),
              "decor": "cactus", "scatter": ["tree", "rock", "pots", "rock", "tree"],
              "walls": [(0.96, 0.9, 0.78), (0.9, 0.78, 0.6), (0.98, 0.96, 0.9)],
              "roofs": [(0.25, 0.6, 0.66), (0.9, 0.45, 0.25), (0.85, 0.72, 0.3)]},
    "Canyon": {"grass": (0.85, 0.52, 0.34), "side": (0.72, 0.36, 0.24), "wall": (0.78, 0.42, 0.28),
               "leaves": (0.55, 0.58, 0.28), "trunk": (0.5, 0.55, 0.26), "rock": (0.62, 0.32, 0.22),
               "decor": "cactus", "scatter": ["rock", "tree", "barrel", "rock", "mesa"],
               "walls": [(0.88, 0.74, 0.56), (0.7, 0.5, 0.36), (0.92, 0.85, 0.7)],
               "roofs": [(0.4, 0.26, 0.18), (0.3, 0.34, 0.4), (0.66, 0.2, 0.16)]},
    "Snow": {"grass": (0.93, 0.96, 0.99), "side": (0.56, 0.6, 0.68), "wall": (0.62, 0.64, 0.72),
             "leaves": (0.14, 0.36, 0.3), "trunk": (0.38, 0.26, 0.18), "rock": (0.7, 0.74, 0.8),
             "decor": "pine", "scatter": ["tree", "snowman", "tree", "rock"],
             "walls": [(0.72, 0.5, 0.34), (0.85, 0.86, 0.9), (0.62, 0.42, 0.3)],
             "roofs": [(0.95, 0.97, 1.0), (0.2, 0.3, 0.5), (0.7, 0.2, 0.2)]},
    "Glacier": {"grass": (0.76, 0.88, 0.98), "side": (0.44, 0.54, 0.7), "wall": (0.5, 0.6, 0.76),
                "leaves": (0.2, 0.3, 0.46), "trunk": (0.32, 0.3, 0.36), "rock": (0.82, 0.9, 0.98),
                "decor": "pine", "scatter": ["spike", "tree", "spike", "rock", "spike"],
                "walls": [(0.8, 0.86, 0.95), (0.6, 0.66, 0.8), (0.92, 0.94, 0.98)],
                "roofs": [(0.25, 0.35, 0.65), (0.55, 0.7, 0.9), (0.4, 0.25, 0.55)]},
    "Oasis": {"grass": (0.9, 0.84, 0.6), "side": (0.8, 0.6, 0.4), "wall": (0.82, 0.64, 0.44),
              "leaves": (0.2, 0.58, 0.3), "trunk": (0.55, 0.4, 0.24), "rock": (0.78, 0.7, 0.56),
              "decor": "round", "scatter": ["tree", "pots", "tree", "flowers", "tree"],
              "walls": [(0.98, 0.95, 0.86), (0.86, 0.9, 0.94), (0.95, 0.86, 0.7)],
              "roofs": [(0.2, 0.52, 0.7), (0.2, 0.6, 0.46), (0.82, 0.62, 0.24)]},
    "Mesa": {"grass": (0.9, 0.62, 0.42), "side": (0.78, 0.44, 0.3), "wall": (0.82, 0.5, 0.34),
             "leaves": (0.48, 0.56, 0.3), "trunk": (0.46, 0.52, 0.26), "rock": (0.74, 0.42, 0.3),
             "decor": "cactus", "scatter": ["mesa", "tree", "mesa", "pots", "rock"],
             "walls": [(0.9, 0.72, 0.54), (0.96, 0.86, 0.72), (0.8, 0.58, 0.42)],
             "roofs": [(0.5, 0.3, 0.2), (0.2, 0.45, 0.5), (0.72, 0.5, 0.22)]},
    "Saltflat": {"grass": (0.96, 0.95, 0.92), "side": (0.7, 0.64, 0.58), "wall": (0.76, 0.7, 0.64),
                 "leaves": (0.6, 0.64, 0.5), "trunk": (0.5, 0.44, 0.36), "rock": (0.9, 0.88, 0.86),
                 "decor": "cactus", "scatter": ["rock", "barrel", "rock", "pots", "barrel"],
                 "walls": [(0.82, 0.78, 0.72), (0.7, 0.74, 0.8), (0.9, 0.82, 0.7)],
                 "roofs": [(0.3, 0.3, 0.36), (0.7, 0.36, 0.26), (0.26, 0.44, 0.62)]},
    "Savanna": {"grass": (0.84, 0.76, 0.4), "side": (0.72, 0.5, 0.3), "wall": (0.74, 0.54, 0.34),
                "leaves": (0.44, 0.56, 0.22), "trunk": (0.4, 0.3, 0.2), "rock": (0.66, 0.58, 0.48),
                "decor": "round", "scatter": ["tree", "hay", "rock", "tree", "hay"],
                "walls": [(0.86, 0.72, 0.5), (0.94, 0.88, 0.74), (0.7, 0.5, 0.34)],
                "roofs": [(0.78, 0.66, 0.36), (0.55, 0.36, 0.2), (0.66, 0.28, 0.18)]},
    "Badlands": {"grass": (0.7, 0.5, 0.42), "side": (0.56, 0.36, 0.3), "wall": (0.62, 0.4, 0.32),
                 "leaves": (0.5, 0.5, 0.32), "trunk": (0.44, 0.46, 0.3), "rock": (0.52, 0.36, 0.32),
                 "decor": "cactus", "scatter": ["rock", "barrel", "mesa", "rock", "tree"],
                 "walls": [(0.74, 0.6, 0.5), (0.6, 0.52, 0.46), (0.84, 0.76, 0.64)],
                 "roofs": [(0.34, 0.24, 0.2), (0.5, 0.5, 0.5), (0.6, 0.22, 0.2)]},
    "Volcano": {"grass": (0.36, 0.32, 0.32), "side": (0.28, 0.22, 0.22), "wall": (0.32, 0.26, 0.26),
                "leaves": (0.9, 0.4, 0.16), "trunk": (0.2, 0.18, 0.18), "rock": (0.22, 0.2, 0.22),
                "decor": "pine", "scatter": ["spike", "rock", "spike", "barrel", "rock"],
                "walls": [(0.5, 0.44, 0.42), (0.64, 0.58, 0.54), (0.42, 0.36, 0.36)],
                "roofs": [(0.86, 0.32, 0.12), (0.96, 0.62, 0.16), (0.5, 0.14, 0.12)]},
    "Tundra": {"grass": (0.7, 0.74, 0.62), "side": (0.5, 0.5, 0.46), "wall": (0.56, 0.56, 0.5),
               "leaves": (0.46, 0.54, 0.4), "trunk": (0.4, 0.34, 0.28), "rock": (0.6, 0.62, 0.6),
               "decor": "round", "scatter": ["rock", "tree", "rock", "snowman", "hay"],
               "walls": [(0.7, 0.56, 0.42), (0.82, 0.8, 0.74), (0.6, 0.5, 0.42)],
               "roofs": [(0.36, 0.46, 0.3), (0.62, 0.3, 0.22), (0.3, 0.36, 0.46)]},
    "Taiga": {"grass": (0.86, 0.92, 0.9), "side": (0.46, 0.42, 0.36), "wall": (0.52, 0.46, 0.4),
              "leaves": (0.1, 0.3, 0.18), "trunk": (0.36, 0.22, 0.14), "rock": (0.58, 0.6, 0.6),
              "decor": "pine", "scatter": ["tree", "tree", "barrel", "tree", "rock"],
              "walls": [(0.56, 0.38, 0.24), (0.66, 0.48, 0.32), (0.46, 0.32, 0.22)],
              "roofs": [(0.24, 0.36, 0.24), (0.6, 0.2, 0.16), (0.9, 0.92, 0.94)]},
    "Fjord": {"grass": (0.56, 0.72, 0.52), "side": (0.4, 0.46, 0.5), "wall": (0.46, 0.52, 0.56),
              "leaves": (0.16, 0.36, 0.26), "trunk": (0.34, 0.26, 0.2), "rock": (0.5, 0.56, 0.62),
              "decor": "pine", "scatter": ["rock", "tree", "barrel", "rock", "tree"],
              "walls": [(0.72, 0.18, 0.16), (0.92, 0.88, 0.78), (0.3, 0.42, 0.56)],
              "roofs": [(0.22, 0.24, 0.26), (0.36, 0.5, 0.36), (0.18, 0.2, 0.3)]},
    "Aurora": {"grass": (0.8, 0.86, 0.96), "side": (0.3, 0.34, 0.5), "wall": (0.36, 0.4, 0.56),
               "leaves": (0.3, 0.76, 0.6), "trunk": (0.26, 0.24, 0.34), "rock": (0.62, 0.58, 0.8),
               "decor": "pine", "scatter": ["spike", "snowman", "tree", "spike", "rock"],
               "walls": [(0.86, 0.9, 1.0), (0.7, 0.64, 0.86), (0.6, 0.84, 0.8)],
               "roofs": [(0.3, 0.7, 0.56), (0.58, 0.36, 0.78), (0.2, 0.3, 0.56)]},
    "Crystal": {"grass": (0.86, 0.8, 0.96), "side": (0.46, 0.38, 0.58), "wall": (0.52, 0.44, 0.64),
                "leaves": (0.7, 0.5, 0.9), "trunk": (0.4, 0.34, 0.5), "rock": (0.8, 0.66, 0.96),
                "decor": "pine", "scatter": ["spike", "spike", "rock", "tree", "spike"],
                "walls": [(0.94, 0.9, 1.0), (0.76, 0.7, 0.9), (0.86, 0.94, 0.98)],
                "roofs": [(0.5, 0.26, 0.7), (0.26, 0.56, 0.76), (0.8, 0.4, 0.66)]},
    "Steppe": {"grass": (0.76, 0.78, 0.46), "side": (0.6, 0.5, 0.34), "wall": (0.64, 0.54, 0.38),
               "leaves": (0.5, 0.6, 0.3), "trunk": (0.44, 0.34, 0.22), "rock": (0.64, 0.6, 0.52),
               "decor": "round", "scatter": ["hay", "rock", "tree", "hay", "flowers"],
               "walls": [(0.94, 0.9, 0.8), (0.8, 0.66, 0.5), (0.9, 0.82, 0.66)],
               "roofs": [(0.2, 0.4, 0.66), (0.72, 0.22, 0.2), (0.86, 0.7, 0.3)]},
    "Lagoon": {"grass": (0.96, 0.9, 0.7), "side": (0.7, 0.62, 0.46), "wall": (0.74, 0.66, 0.5),
               "leaves": (0.16, 0.62, 0.42), "trunk": (0.56, 0.42, 0.28), "rock": (0.92, 0.62, 0.56),
               "decor": "round", "scatter": ["tree", "pots", "rock", "tree", "barrel"],
               "walls": [(0.98, 0.98, 0.94), (0.62, 0.86, 0.9), (0.98, 0.8, 0.72)],
               "roofs": [(0.16, 0.62, 0.7), (0.9, 0.5, 0.4), (0.3, 0.7, 0.5)]},
    "Icecave": {"grass": (0.6, 0.72, 0.86), "side": (0.24, 0.3, 0.46), "wall": (0.3, 0.36, 0.52),
                "leaves": (0.5, 0.8, 0.96), "trunk": (0.22, 0.26, 0.38), "rock": (0.7, 0.86, 0.98),
                "decor": "pine", "scatter": ["spike", "rock", "spike", "spike", "tree"],
                "walls": [(0.7, 0.8, 0.92), (0.5, 0.6, 0.78), (0.84, 0.9, 0.98)],
                "roofs": [(0.14, 0.22, 0.46), (0.36, 0.6, 0.86), (0.22, 0.44, 0.6)]},
    "Polar": {"grass": (0.98, 0.98, 1.0), "side": (0.5, 0.56, 0.64), "wall": (0.56, 0.62, 0.7),
              "leaves": (0.22, 0.34, 0.36), "trunk": (0.34, 0.3, 0.3), "rock": (0.3, 0.32, 0.36),
              "decor": "pine", "scatter": ["snowman", "rock", "barrel", "snowman", "spike"],
              "walls": [(0.9, 0.36, 0.2), (0.96, 0.8, 0.2), (0.86, 0.88, 0.92)],
              "roofs": [(0.3, 0.32, 0.36), (0.62, 0.64, 0.7), (0.2, 0.3, 0.5)]},
    "Summit": {"grass": (0.94, 0.95, 0.97), "side": (0.4, 0.4, 0.44), "wall": (0.46, 0.46, 0.5),
               "leaves": (0.18, 0.3, 0.26), "trunk": (0.3, 0.24, 0.2), "rock": (0.46, 0.48, 0.52),
               "decor": "pine", "scatter": ["rock", "spike", "rock", "tree", "snowman"],
               "walls": [(0.6, 0.56, 0.52), (0.82, 0.8, 0.76), (0.5, 0.4, 0.32)],
               "roofs": [(0.58, 0.16, 0.14), (0.2, 0.22, 0.26), (0.86, 0.6, 0.2)]},
}


def theme_mat(theme, name):
    return f"MaterIals/Level/{theme}/{name}"


def write_theme_materials(root, theme, t):
    m = {
        "Grass": lit(t["grass"], "Textures/Pit/Grass", [4, 4]),
        "GroundSide": lit(t["side"], "Textures/Pit/Dirt", [4, 1]),
        "DirtWall": lit(t["wall"], "Textures/Pit/Dirt"),
        "Leaves": lit(t["leaves"], "Textures/Pit/Grass"),
        "Trunk": lit(t["trunk"], "Textures/Pit/Planks"),
        "Rock": lit(t["rock"], "Textures/Pit/Dirt"),
        "Trim": lit((0.42, 0.27, 0.15), "Textures/Pit/Planks"),
        "Window": lit((0.55, 0.8, 0.95)),
    }
    for i, (w, r) in enumerate(zip(t["walls"], t["roofs"])):
        m[f"Wall{i}"] = lit(w, "Textures/Pit/Block")
        m[f"Roof{i}"] = lit(r, "Textures/Pit/Planks", [2, 2])
    for name, data in m.items():
        write_json(root, theme_mat(theme, name) + ".json", data)


# ------------------------------------------------------------------ pieces --

def pit_overrides(theme):
    """The shared pit with this theme's ground and wall."""
    grass = {"components": [{"type": "MeshRenderer", "sharedMaterials": [theme_mat(theme, "Grass")]}]}
    side = {"components": [{"type": "MeshRenderer",
                            "sharedMaterials": [theme_mat(theme, "GroundSide")]}]}
    wall = {"components": [{"type": "MeshRenderer", "sharedMaterials": [
        theme_mat(theme, "GroundSide"), theme_mat(theme, "DirtWall")]}]}
    out = {}
    for side_name in ("West", "East", "North", "South"):
        out[f"Ground/{side_name}/Grass"] = grass
        out[f"Ground/{side_name}/Soil"] = side
        out[f"DirtWall/Wall{side_name}"] = wall
    return out


def invisible_wall(name, centre, size):
    return {"name": name, "position": r3(centre), "scale": r3(size),
            "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]}


def fence_run(name, a, b, axis, at, theme):
    """A fence from a to b along `axis` ("x" or "z") at the other coordinate
    `at`: low rails to see, and a higher box that holds."""
    c, length = (a + b) / 2.0, b - a
    if axis == "x":
        centre, size = (c, 0, at), (length, 1, FENCE_T)
    else:
        centre, size = (at, 0, c), (FENCE_T, 1, length)
    def scaled(y, h, thick):
        sx, _, sz = size
        return (sx if axis == "x" else thick, h, sz if axis == "z" else thick)
    rail_mat = [theme_mat(theme, "Trim")]
    return {"name": name, "children": [
        invisible_wall("Hold", (centre[0], SURFACE + FENCE_H / 2, centre[2]), scaled(0, FENCE_H, FENCE_T)),
        level.box("Rail", (centre[0], SURFACE + 0.55, centre[2]), scaled(0, 0.08, 0.08), rail_mat,
                  collider=False),
        level.box("Kick", (centre[0], SURFACE + 0.2, centre[2]), scaled(0, 0.08, 0.08), rail_mat,
                  collider=False),
    ]}


def edges(theme, west_gap, east_gap):
    """The fence along the ground's outer edge, open where a bridge meets it."""
    x0, x1 = -EDGE_X + FENCE_T / 2, EDGE_X - FENCE_T / 2
    z0, z1 = EDGE_Z[0] + FENCE_T / 2, EDGE_Z[1] - FENCE_T / 2
    runs = [fence_run("South", -EDGE_X, EDGE_X, "x", z0, theme),
            fence_run("North", -EDGE_X, EDGE_X, "x", z1, theme)]
    for name, x, gap in (("West", x0, west_gap), ("East", x1, east_gap)):
        if gap:
            runs.append(fence_run(name + "S", EDGE_Z[0], -GAP, "z", x, theme))
            runs.append(fence_run(name + "N", GAP, EDGE_Z[1], "z", x, theme))
        else:
            runs.append(fence_run(name, EDGE_Z[0], EDGE_Z[1], "z", x, theme))
    return {"name": "Edges", "children": runs}


def bridge(theme):
    """From this mine's east edge to the next one's west edge, railed."""
    x0, x1 = EDGE_X - 0.1, MINE_SPACING - EDGE_X + 0.1
    cx, length = (x0 + x1) / 2.0, x1 - x0
    planks = ["MaterIals/Level/Planks"]
    trim = [theme_mat(theme, "Trim")]
    posts = []
    n = 5
    for i in range(n):
        x = x0 + 0.3 + i * (length - 0.6) / (n - 1)
        for side, z in (("L", -GAP - 0.05), ("R", GAP + 0.05)):
            posts.append(level.box(f"Post{side}{i}", (x, SURFACE + 0.3, z), (0.12, 0.6, 0.12), trim,
                                   collider=False))
    return {"name": "Bridge", "children": [
        level.box("Deck", (cx, SURFACE - 0.1, 0), (length, 0.2, 2 * GAP), planks,
                  extra=[{"type": "NavSurface"}]),
        level.box("Beam", (cx, SURFACE - 0.45, 0), (length, 0.5, 0.3), trim, collider=False),
        level.box("RailL", (cx, SURFACE + 0.6, -GAP - 0.05), (length, 0.08, 0.08), trim, collider=False),
        level.box("RailR", (cx, SURFACE + 0.6, GAP + 0.05), (length, 0.08, 0.08), trim, collider=False),
        invisible_wall("HoldL", (cx, SURFACE + FENCE_H / 2, -GAP - 0.1), (length, FENCE_H, 0.2)),
        invisible_wall("HoldR", (cx, SURFACE + FENCE_H / 2, GAP + 0.1), (length, FENCE_H, 0.2)),
    ] + posts}


# Decor spots, clear of the town, the house, the way to the passageway and
# the pads: (x, z).
DECOR_SPOTS = [(-9.4, 6.6), (9.3, 2.4), (-6.8, -1.0), (6.8, -3.0), (-5.0, -7.5), (5.0, -7.8),
               (-2.8, 12.8), (-8.5, 9.0), (8.5, 10.5), (3.5, 13.2), (-10.5, -4.0), (10.5, 5.0),
               (-11.0, 12.0), (11.0, -9.0), (-9.5, -12.5), (1.0, -12.0), (-12.0, 3.5), (12.0, 12.5)]


def tree(name, x, z, shape, theme, rnd):
    leaves, trunk = [theme_mat(theme, "Leaves")], [theme_mat(theme, "Trunk")]
    h = rnd.uniform(0.8, 1.2)
    if shape == "cactus":
        parts = [level.box("Trunk", (0, 0.6 * h, 0), (0.3, 1.2 * h, 0.3), leaves,
                           extra=[{"type": "NavObstacle"}]),
                 level.box("ArmL", (-0.28, 0.7 * h, 0), (0.26, 0.14, 0.14), leaves, collider=False),
                 level.box("ArmLUp", (-0.38, 0.9 * h, 0), (0.14, 0.4 * h, 0.14), leaves, collider=False),
                 level.box("ArmR", (0.26, 0.5 * h, 0), (0.22, 0.14, 0.14), leaves, collider=False),
                 level.box("ArmRUp", (0.34, 0.68 * h, 0), (0.14, 0.34 * h, 0.14), leaves, collider=False)]
    elif shape == "pine":
        parts = [level.box("Trunk", (0, 0.25, 0), (0.18, 0.5, 0.18), trunk,
                           extra=[{"type": "NavObstacle"}])]
        parts += [level.box(f"Leaves{j}", (0, 0.5 + h * (0.25 + 0.38 * j), 0), (w, h * 0.42, w), leaves,
                            collider=False)
                  for j, w in enumerate((0.9, 0.64, 0.38, 0.16))]
    else:
        parts = [level.box("Trunk", (0, 0.3, 0), (0.2, 0.6, 0.2), trunk, extra=[{"type": "NavObstacle"}])]
        parts += [level.box(f"Leaves{j}", (0, 0.55 + h * (0.22 + 0.3 * j), 0), (w, h * 0.34, w), leaves,
                            collider=False)
                  for j, w in enumerate((0.95, 0.7, 0.42))]
    return {"name": name, "position": r3((x, SURFACE, z)),
            "rotation": [0, round(rnd.uniform(0, 90), 1), 0], "children": parts}


def scatter_piece(kind, name, x, z, theme, rnd):
    """The small scenery pieces that set one theme apart from another."""
    rock, leaves, trunk = ([theme_mat(theme, m)] for m in ("Rock", "Leaves", "Trunk"))
    roof, wall = [theme_mat(theme, "Roof0")], [theme_mat(theme, "Wall0")]
    at = {"name": name, "position": r3((x, SURFACE, z)),
          "rotation": [0, round(rnd.uniform(0, 90), 1), 0]}
    if kind == "flowers":
        parts = [level.box(f"Bloom{j}", (rnd.uniform(-0.4, 0.4), 0.06, rnd.uniform(-0.4, 0.4)),
                           (0.12, 0.12, 0.12), roof if j % 2 else wall, collider=False)
                 for j in range(6)]
    elif kind == "hay":
        parts = [level.box("Bale", (0, 0.25, 0), (0.8, 0.5, 0.5), trunk, extra=[{"type": "NavObstacle"}]),
                 level.box("Top", (0.1, 0.62, 0), (0.5, 0.25, 0.45), trunk, collider=False)]
    elif kind == "pots":
        parts = [level.box(f"Pot{j}", (0.3 * j - 0.3, 0.18, 0.1 * j), (0.28, 0.36, 0.28), rock,
                           mesh="Sphere", collider=j == 1, extra=[{"type": "NavObstacle"}] if j == 1 else None)
                 for j in range(3)]
    elif kind == "mesa":
        h = rnd.uniform(0.9, 1.4)
        parts = [level.box("Base", (0, h / 2, 0), (1.1, h, 0.9), rock, extra=[{"type": "NavObstacle"}]),
                 level.box("Cap", (0, h + 0.08, 0), (1.25, 0.16, 1.0), rock, collider=False)]
    elif kind == "barrel":
        parts = [level.box("Barrel", (0, 0.3, 0), (0.4, 0.6, 0.4), trunk, extra=[{"type": "NavObstacle"}]),
                 level.box("Hoop", (0, 0.3, 0), (0.44, 0.06, 0.44), [theme_mat(theme, "Trim")],
                           collider=False)]
    elif kind == "snowman":
        parts = [level.box("Base", (0, 0.25, 0), (0.5, 0.5, 0.5), [theme_mat(theme, "Roof0")], mesh="Sphere",
                           extra=[{"type": "NavObstacle"}]),
                 level.box("Body", (0, 0.62, 0), (0.36, 0.36, 0.36), [theme_mat(theme, "Roof0")],
                           mesh="Sphere", collider=False),
                 level.box("Head", (0, 0.9, 0), (0.24, 0.24, 0.24), [theme_mat(theme, "Roof0")],
                           mesh="Sphere", collider=False),
                 level.box("Hat", (0, 1.06, 0), (0.16, 0.12, 0.16), [theme_mat(theme, "Trim")], collider=False)]
    else:  # an ice spike
        h = rnd.uniform(0.9, 1.6)
        parts = [level.box("Spike", (0, h / 2, 0), (0.3, h, 0.3), rock, extra=[{"type": "NavObstacle"}]),
                 level.box("Shard", (0.22, h * 0.3, 0.1), (0.16, h * 0.6, 0.16), rock, collider=False)]
    at["children"] = parts
    return at


def decor(theme, seed):
    t = THEMES[theme]
    rnd = random.Random(seed)
    items = []
    cycle = t["scatter"]
    for i, (x, z) in enumerate(DECOR_SPOTS):
        kind = cycle[i % len(cycle)]
        # Each world's pieces sit a little off the common spots.
        x, z = x + rnd.uniform(-0.5, 0.5), z + rnd.uniform(-0.5, 0.5)
        if kind == "rock":
            s = rnd.uniform(0.35, 0.6)
            items.append(level.box(f"Rock{i}", (x, SURFACE + s * 0.35, z), (s, s * 0.7, s * 0.85),
                                   [theme_mat(theme, "Rock")], extra=[{"type": "NavObstacle"}]))
        elif kind == "tree":
            items.append(tree(f"Tree{i}", x, z, t["decor"], theme, rnd))
        else:
            items.append(scatter_piece(kind, f"Piece{i}", x, z, theme, rnd))
    return {"name": "Decor", "children": items}


def town_group(theme, mine):
    t = THEMES[theme]
    plans = []
    for i, ((name, shape, grid, price, reward), pad) in enumerate(zip(mine["town"], PADS)):
        k = i % len(t["walls"])
        mats = (theme_mat(theme, f"Wall{k}"), theme_mat(theme, f"Roof{k}"), theme_mat(theme, "Trim"),
                theme_mat(theme, "Window"))
        plans.append(structures.Plan(name, "build", pad, grid, price, reward, shape, mats))
    plans.append(structures.Plan("SellArea", "sell", SELL_PAD, None, structures.SELL_LIMIT,
                                 mine["sell"], None, None))
    return structures.structure_group(plans)


def mine(world, index, plan, last):
    w = world + 1
    name = f"Mine{index + 1}"
    theme = plan["theme"]
    pre = name + "/"
    comp = {"type": "Level1", "id": level_id(world, index), "slaveHouseUnlockPrice": plan["house"],
            "workerPrice": plan["worker"], "workerPriceRateIncreasement": plan["workerRise"],
            "upgradePrice": plan["upgrade"], "upgradePriceRateIncreasement": plan["upgradeRise"],
            "structureGroup": pre + "Structures", "slaveHouse": pre + "SlaveHouse",
            "passageway": pre + "Passageway", "ladder": pre + "Ladders", "elevator": pre + "Elevator"}
    passage = {"type": "Passageway", "price": passage_price(plan)}
    width = pit_of(world, plan)
    pit = level.pit_suffix(width)
    if not last:
        passage["nextLevel"] = f"Mine{index + 2}"
    children = [
        {"prefab": f"Prefabs/Levels/Pit/Pit{pit}", "name": "Pit", "overrides": pit_overrides(theme)},
        {"prefab": f"Prefabs/Levels/Pit/Cover{pit}", "name": "Cover"},
        {"prefab": f"Prefabs/Levels/Pit/Posts{pit}", "name": "Posts"},
        {"prefab": f"Prefabs/Levels/Towns/{theme}", "name": "Structures"},
    ]
    if plan.get("workshop"):
        children.append({"prefab": "Prefabs/Structures/Workshop", "name": "Workshop",
                         "position": r3(workshop_at(width)),
                         "components": [{"type": "Building", "sellPrice": plan["workshop"]}]})
    children += [
        {"prefab": "Prefabs/Economy/SlaveHouse", "name": "SlaveHouse",
         "position": r3(house_at(width)), "rotation": r3(HOUSE_AT[1])},
        {"prefab": "Prefabs/Economy/Passageway", "name": "Passageway",
         "position": r3(PASSAGE_AT[0]), "rotation": r3(PASSAGE_AT[1]), "components": [passage]},
        {"prefab": f"Prefabs/Levels/Decor/{theme}", "name": "Decor"},
        edges(theme, west_gap=index > 0, east_gap=not last),
    ]
    if not last:
        children.append(bridge(theme))
    children += [
        {"prefab": "Prefabs/Ladder/LadderColumn", "name": "Ladders",
         "position": r3(economy_ladder_at())},
        {"prefab": "Prefabs/Ladder/Elevator", "name": "Elevator"},
        {"prefab": "Prefabs/Levels/PitCamera", "name": "PitCamera"},
    ]
    style = dict(STYLE_FIELDS[theme], type="PitStyle", salt=level_id(world, index),
                 layer="Prefabs/MineralLayer" + pit)
    out = {"name": name, "components": [comp, style], "children": children}
    if index > 0:
        out["active"] = False
        out["position"] = [MINE_SPACING * index, 0, 0]
    return out


def pit_of(world, plan):
    """A mine's pit width in blocks: its own, else its world's."""
    return plan.get("pit", WORLDS[world]["pit"])


def workshop_at(pit_width):
    """The workshop on the east rim, its pad as far from the rim as beside the
    first world's pit."""
    return (pit_width * level.BLOCK / 2.0 + 2.7, SURFACE, 0.8)


def economy_ladder_at():
    from gen_transport_assets import LADDER_AT
    return LADDER_AT


def level_id(world, index):
    """Ids are unique over all worlds, so a save tells which world it is of:
    world w (from 0) holds ids 10 w + 1, 10 w + 2, ..."""
    return 10 * world + index + 1


def world_template(world):
    mines = WORLDS[world]["mines"]
    return {"name": f"Level{world + 1}",
            "components": [{"type": "LevelManager",
                            "levels": [f"Mine{i + 1}" for i in range(len(mines))]}],
            "children": [mine(world, i, m, i == len(mines) - 1) for i, m in enumerate(mines)]}


def main(argv):
    root = asset_root(argv[0] if argv else None)
    for theme, t in THEMES.items():
        write_theme_materials(root, theme, t)
        for i in range(len(t["walls"])):
            for part in ("Wall", "Roof"):
                m = theme_mat(theme, f"{part}{i}")
                write_json(root, structures.block_prefab(m) + ".json", structures.block_template(m))
    seed = 21
    for w, world in enumerate(WORLDS):
        for m in world["mines"]:
            write_json(root, f"Prefabs/Levels/Decor/{m['theme']}.json", decor(m["theme"], seed))
            write_json(root, f"Prefabs/Levels/Towns/{m['theme']}.json", town_group(m["theme"], m))
            seed += 1
        write_json(root, f"Prefabs/Levels/Level{w + 1}.json", world_template(w))
    write_json(root, "Data/Tuning.json", TUNING)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

// The demo folder's mod archives, written by the test writer into the current folder: a car
// pack and a winter track pack that both replace a car's skins, and a sound pack with one
// archive entry the way an extended mod loader packs it.
#include <cstdio>
#include <string>
#include <vector>

#include "bfs_writer.h"

namespace {

bool write(const char* name, const std::vector<bfs_writer::File>& files) {
  std::string bytes = bfs_writer::Write(files).bytes;
  FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main() {
  std::vector<bfs_writer::File> cars, winter, sounds;
  for (int car = 1; car <= 3; ++car) {
    std::string folder = "data/cars/car_" + std::to_string(car) + "/";
    for (const char* file : {"skin1.dds", "skin1_damaged.dds", "lights.ini", "crash.dat"})
      cars.push_back({folder + file, 262144u + car, 90000u + car, 0x1000u + car});
  }
  winter = {{"data/tracks/forest/forest1/a/lighting/lightmap1_w2.dds", 1398256, 301220, 0x51},
            {"data/tracks/forest/forest1/a/lighting/sh_w2.ini", 140, 101, 0x52},
            {"data/tracks/forest/forest1/a/data/camera.ini", 5120, 1602, 0x53},
            {"data/cars/car_1/skin1.dds", 262144, 88012, 0x54},
            {"data/cars/car_1/lights.ini", 262145, 90001, 0x1001}};
  sounds = {{"data/sound/engine/truck_offhigh.wav", 177246, 120304, 0x61, 0x0C},
            {"data/sound/arena/tannoy_homerun.wav", 727172, 679615, 0x5d6915a9}};
  bool ok = write("Cars_Pack.bfs", cars) && write("Tracks_Winter.bfs", winter) &&
            write("Sounds_HD.bfs", sounds);
  if (!ok) std::perror("demo archives");
  return ok ? 0 : 1;
}

// The spare files beside the two snapshots.
#include "app/snapshot_spares.h"

#include "pipeline/snapshot_file.h"

void RemoveSnapshotSpares() {
  RemoveSpareSnapshotFile("out.png");
  RemoveSpareSnapshotFile("cropped.bmp");
}

// Why the last failed CQVFSaver::SaveToDisk of the calling thread failed:
// the system's error number (ENOSPC for a full disk, EACCES, ENAMETOOLONG,
// EFBIG, ...); 0 after a success; -1 when the cause is not known (a saver
// that had failed before writing).
#pragma once

int GetLastQVFSaveError();

#pragma once

namespace sq {

// Facts about the device.
class SystemInfo {
public:
    // Physical memory in megabytes, from the operating system (MemTotal of
    // /proc/meminfo), or the override. 0 with a log line if it cannot be read.
    static int systemMemorySize();
    // --memory-mb: a value of 0 or more replaces what the system reports; a
    // negative one removes the override.
    static void SetMemoryOverride(int megabytes);
};

}  // namespace sq

#pragma once

#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

/// Runs `work` on a thread of its own that has lost root's file-permission override
/// (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so that folder permissions hold for root as for
/// any user. access(), and so QFileInfo::isWritable, consults the permitted set for root, so
/// both sets lose them; a thread's capabilities are its own, and the test thread keeps its
/// own. Returns false when the capabilities could not be dropped (the work then did not run).
inline bool runWithoutFileOverride(const std::function<void()>& work)
{
    bool dropped = geteuid() != 0;
    std::thread thread([&] {
        if (!dropped) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            if (syscall(SYS_capget, &header, data) != 0)
                return;
            const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
            data[0].effective &= ~mask;
            data[0].permitted &= ~mask;
            data[0].inheritable &= ~mask;
            dropped = syscall(SYS_capset, &header, data) == 0;
        }
        if (dropped)
            work();
    });
    thread.join();
    return dropped;
}

#pragma once
// A package writer that writes nothing: it records every call, so a test
// sees what a writer was asked to do, and in which order, without reading
// files back. fail makes the writes from that call on fail.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "converter/output/package_writer.h"

namespace testing_support {

class RecordingWriter final : public panelcast::PackageWriter {
public:
    const std::string& OutputDir() const override { return outputDir; }
    void BeginItem(std::string_view source, panelcast::Reporter&) override {
        (void)source;
        Record("begin");
    }
    bool WriteWholeFile(std::string_view name, const void* data, std::size_t size,
                        std::string* error) override {
        const bool ok = Record("file " + std::string(name) + " " + std::to_string(size));
        if (!ok && error) *error = "cannot write the file whole: recorded failure";
        (void)data;
        return ok;
    }
    bool AppendIndexEntry(std::string_view entry, std::string* error) override {
        const bool ok = Record("line " + std::string(entry));
        if (!ok && error) *error = "cannot append to the index: recorded failure";
        return ok;
    }
    void DropItem() override { Record("drop"); }

    std::vector<std::string> Calls() const {
        std::lock_guard hold(lock);
        return calls;
    }
    // The writes from call number `from` on (counted from 0) fail.
    std::size_t failFrom = static_cast<std::size_t>(-1);

private:
    bool Record(std::string call) {
        std::lock_guard hold(lock);
        calls.push_back(std::move(call));
        return calls.size() - 1 < failFrom;
    }

    std::string outputDir = "/package/";
    mutable std::mutex lock;  // guards calls; the playback thread writes too
    std::vector<std::string> calls;
};

}  // namespace testing_support

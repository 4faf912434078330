/*
 * Spreads work over processes or threads. ask() hands requests to worker processes, which are
 * started when first needed and kept until the pool goes; run() uses threads of this process that
 * last for one call. Both add to the same count of tries and work under the one scratch folder.
 */
#include "pool.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "remote.h"

namespace sh::solver {

std::filesystem::path scratchRoot() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
    return std::filesystem::temp_directory_path();
}

Pool::Pool(unsigned threads, std::filesystem::path scratch)
    : threads_(threads ? threads : std::max(1u, std::thread::hardware_concurrency())), scratch_(std::move(scratch)) {
    std::filesystem::create_directories(scratch_);
}

Pool::~Pool() {
    // The workers go first, since they were given the folder that is removed next.
    workers_.reset();
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

Workers& Pool::processes() {
    if (!workers_) workers_ = std::make_unique<Workers>(threads_, scratch_, answerRequest);
    return *workers_;
}

std::vector<std::string> Pool::ask(const std::vector<std::string>& requests, int priority) {
    if (requests.empty()) return {};
    tries_ += long(requests.size());
    return processes().map(requests, priority);
}

void Pool::run(int n, const std::function<void(int, const std::filesystem::path&)>& work) {
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex m;
    // Folders of this call's own: several threads may run batches at once.
    const auto root = scratch_ / ("run" + std::to_string(runs_++));
    auto worker = [&](unsigned w) {
        const auto dir = root / ("w" + std::to_string(w));
        for (int i; (i = next.fetch_add(1)) < n;) {
            try {
                work(i, dir);
            } catch (...) {
                std::lock_guard lock(m);
                if (!failure) failure = std::current_exception();
                // Leaves no further index to hand out; items already begun on other threads still
                // finish.
                next = n;
            }
        }
    };
    // The calling thread is worker 0: two items on a pool of eight make k 2 and start one extra
    // thread.
    const unsigned k = std::min<unsigned>(threads_, unsigned(std::max(n, 1)));
    std::vector<std::thread> ts;
    for (unsigned w = 1; w < k; ++w) ts.emplace_back(worker, w);
    worker(0);
    for (auto& t : ts) t.join();
    tries_ += n;
    std::error_code ec;
    // Comes before the rethrow so that a failed batch is cleared away as well.
    std::filesystem::remove_all(root, ec);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace sh::solver

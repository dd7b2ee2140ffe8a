// The median of a sample with a bootstrap 95 % confidence interval, so that a
// benchmark calls a target met or missed only when the interval says so.
// Reads one number per line; prints "count median low high". The resampling
// uses a fixed seed: the same sample always gives the same interval.
//   median_interval < NUMBERS
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <random>
#include <vector>

namespace {

constexpr int kResamples = 10000;

double medianOf(std::vector<double> values) {
    std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    double upper = values[middle];
    if (values.size() % 2 == 1) return upper;
    double lower = *std::max_element(values.begin(), values.begin() + middle);
    return (lower + upper) / 2;
}

// The 2.5th and 97.5th percentiles of the medians of resamples drawn with
// replacement.
std::pair<double, double> bootstrapInterval(const std::vector<double>& sample) {
    std::mt19937_64 random(20261219);
    std::uniform_int_distribution<std::size_t> pick(0, sample.size() - 1);
    std::vector<double> medians, resample(sample.size());
    medians.reserve(kResamples);
    for (int i = 0; i < kResamples; ++i) {
        for (double& value : resample) value = sample[pick(random)];
        medians.push_back(medianOf(resample));
    }
    std::sort(medians.begin(), medians.end());
    return {medians[kResamples * 25 / 1000], medians[kResamples * 975 / 1000 - 1]};
}

}  // namespace

int main() {
    std::vector<double> sample;
    for (double value; std::cin >> value;) sample.push_back(value);
    if (sample.empty()) return std::fputs("median_interval: no numbers\n", stderr), 2;
    auto [low, high] = bootstrapInterval(sample);
    std::printf("%zu %.3f %.3f %.3f\n", sample.size(), medianOf(sample), low, high);
    return 0;
}

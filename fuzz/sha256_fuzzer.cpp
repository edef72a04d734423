// Fuzz target for SHA-256: the digest of any message, fed in pieces whose sizes the input
// chooses, must be OpenSSL's digest of the same bytes; so must the digest of the whole input
// in one update, and of the message again from the same object after Final.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzcheck.h"
#include "identity/sha256.h"

namespace {

Sha256Digest OpenSslDigest(const std::uint8_t* data, std::size_t size) {
    Sha256Digest digest;
    unsigned length = 0;
    FUZZ_CHECK(EVP_Digest(data, size, digest.bytes, &length, EVP_sha256(), nullptr) == 1);
    FUZZ_CHECK(length == Sha256Digest::kSize);
    return digest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(Sha256Of(data, size) == OpenSslDigest(data, size));

    // The last bytes of the input choose up to 16 piece sizes (up to 300 bytes, so that pieces
    // end before, on and after block boundaries); the rest is the message.
    FuzzedDataProvider input(data, size);
    std::vector<std::size_t> pieces(input.ConsumeIntegralInRange<std::size_t>(0, 16));
    for (std::size_t& piece : pieces) piece = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::vector<std::uint8_t> message = input.ConsumeRemainingBytes<std::uint8_t>();
    const Sha256Digest expected = OpenSslDigest(message.data(), message.size());

    Sha256 hash;
    std::size_t done = 0;
    for (std::size_t piece : pieces) {
        const std::size_t take = piece < message.size() - done ? piece : message.size() - done;
        hash.Update(message.data() + done, take);
        done += take;
    }
    hash.Update(message.data() + done, message.size() - done);
    FUZZ_CHECK(hash.Final() == expected);

    hash.Update(message.data(), message.size());
    FUZZ_CHECK(hash.Final() == expected);
    return 0;
}

// Signs an update program for the update's end-to-end test as the maker does: an Ed25519ph
// signature of the line "orvantoupdate <version>" and LF followed by the file's bytes, written
// beside the file; the public key is printed in hex for the program's settings. The key pair is
// fresh each run unless --seed gives its 32-byte seed in hex (to sign twice with one key).
#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    unsigned char seed[crypto_sign_SEEDBYTES];
    bool seeded = false;
    if (argc == 6 && std::strcmp(argv[1], "--seed") == 0) {
        if (sodium_init() < 0 || std::strlen(argv[2]) != 2 * sizeof seed
            || sodium_hex2bin(seed, sizeof seed, argv[2], std::strlen(argv[2]), nullptr, nullptr, nullptr) != 0)
            return 2;
        seeded = true;
        argv += 2;
        argc -= 2;
    }
    if (argc != 4 || sodium_init() < 0) {
        std::fprintf(stderr, "usage: orvanto-sign [--seed HEX] VERSION FILE SIGNATURE-OUT\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in)
        return 1;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    if (seeded)
        crypto_sign_seed_keypair(pk, sk, seed);
    else
        crypto_sign_keypair(pk, sk);
    const std::string prefix = std::string("orvantoupdate ") + argv[1] + "\n";
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size());
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_final_create(&state, sig, nullptr, sk);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(sig), sizeof sig);
    out.close();
    if (!out)
        return 1;
    char hex[crypto_sign_PUBLICKEYBYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    std::printf("%s\n", hex);
    return 0;
}

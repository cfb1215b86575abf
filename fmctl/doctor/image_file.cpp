/*
 * Finds out what stands at a path and, if it is a file that opens, has ReadImage judge its bytes.
 * These pass through FileBytes, which keeps one 64 KiB block in memory and answers a failed read
 * with false, leaving the Windows code in Error(). The size is taken once, so a file that shrinks
 * later ends in a read error. ExamineImageFile owns the handle and keeps it open until ReadImage
 * is done.
 */
#include "image_file.h"

#include <vector>

namespace {
// A file's bytes through a cache of one block: the reader asks for many
// small pieces, mostly close to each other.
class FileBytes : public ImageBytes {
public:
    FileBytes(HANDLE file, uint64_t size) : file_(file), size_(size) {}

    uint64_t Size() const override { return size_; }

    bool Read(uint64_t offset, void *buffer, size_t size) override
    {
        // Comparing with size_ - offset keeps a huge offset plus size from wrapping round to a
        // small number.
        if (offset > size_ || size > size_ - offset) {
            error_ = ERROR_HANDLE_EOF;
            return false;
        }
        unsigned char *out = static_cast<unsigned char *>(buffer);
        while (size > 0) {
            // A request may cross blocks: 10 bytes at 65530 take 6 from block 0 and 4 from block
            // 65536.
            const uint64_t block = offset - offset % BlockSize;
            if (!Load(block))
                return false;
            const size_t at = static_cast<size_t>(offset - block);
            if (at >= cached_.size()) {
                error_ = ERROR_HANDLE_EOF;  // the file grew shorter while it was read
                return false;
            }
            const size_t take = cached_.size() - at < size ? cached_.size() - at : size;
            memcpy(out, cached_.data() + at, take);
            out += take;
            offset += take;
            size -= take;
        }
        return true;
    }

    DWORD Error() const { return error_; }

private:
    static const size_t BlockSize = 0x10000;

    bool Load(uint64_t block)
    {
        if (loaded_ && block == cachedAt_)
            return true;
        // Cleared before the buffer is overwritten, so a read that fails midway cannot leave new
        // bytes cached under the old block's address.
        loaded_ = false;
        cached_.resize(BlockSize);
        size_t filled = 0;
        while (filled < BlockSize) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(block + filled);
            at.OffsetHigh = static_cast<DWORD>((block + filled) >> 32);
            DWORD read = 0;
            if (!ReadFile(file_, cached_.data() + filled, static_cast<DWORD>(BlockSize - filled), &read, &at)) {
                if (GetLastError() == ERROR_HANDLE_EOF)
                    break;
                error_ = GetLastError();
                return false;
            }
            if (read == 0)
                break;
            filled += read;
        }
        // The last block is shorter; Read compares with this size to notice the end.
        cached_.resize(filled);
        cachedAt_ = block;
        loaded_ = true;
        return true;
    }

    HANDLE file_;
    uint64_t size_;
    std::vector<unsigned char> cached_;
    uint64_t cachedAt_ = 0;
    bool loaded_ = false;
    DWORD error_ = ERROR_SUCCESS;
};
}

ImageFile ExamineImageFile(const std::wstring &path)
{
    ImageFile result;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Other codes, such as access denied, fall through: CreateFileW below then decides the
        // state.
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return result;
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        result.state = ImageFile::Folder;
        return result;
    }
    // Shared as widely as can be: only a holder that shares nothing keeps it from us.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
        result.state = ImageFile::Unreadable;
        // Fetched before CloseHandle, which could replace the code.
        result.error = GetLastError();
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return result;
    }
    FileBytes bytes(file, static_cast<uint64_t>(size.QuadPart));
    result.state = ImageFile::Read;
    result.image = ReadImage(bytes);
    result.error = bytes.Error();
    CloseHandle(file);
    return result;
}

// Scale levels and layer distances from a SCALES text.
#include "globeview/scale_table.h"

#include "pgformat/pg_format.h"

#include <cstdio>

namespace {

// Case-insensitive comparison for ASCII letters only; other bytes must match exactly.
bool EqualsUpper(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = (a[i] >= 'a' && a[i] <= 'z') ? char(a[i] - 32) : a[i];
        char y = (b[i] >= 'a' && b[i] <= 'z') ? char(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Empty text is reported before parsing; only ReadPG's own exception becomes Unparsable, any other
// exception propagates.
ScaleTextError Parse(std::string_view text, std::vector<PGObject>& objects)
{
    if (text.empty())
        return ScaleTextError::Empty;
    try {
        ReadPG(text, objects);
    } catch (const exception_readPG&) {
        return ScaleTextError::Unparsable;
    }
    return ScaleTextError::None;
}

} // namespace

const char* ScaleTextErrorText(ScaleTextError error)
{
    switch (error) {
    case ScaleTextError::None:
        return "no error";
    case ScaleTextError::Empty:
        return "missing or empty";
    case ScaleTextError::Unparsable:
        return "not a readable PG text";
    case ScaleTextError::NoBlock:
        return "block missing";
    }
    return "unknown error";
}

// Parsing once lets ScaleDataOf and DistDataOf both read the same parsed objects.
ScaleText ParseScaleText(std::string_view text)
{
    ScaleText parsed;
    parsed.error = Parse(text, parsed.objects);
    return parsed;
}

ScaleTextError ParseScaleData(std::string_view text, std::vector<ScaleLevel>& table)
{
    return ScaleDataOf(ParseScaleText(text), table);
}

ScaleTextError ParseDistData(std::string_view text, LayerDistances& distances)
{
    return DistDataOf(ParseScaleText(text), distances);
}

ScaleTextError ScaleDataOf(const ScaleText& parsed, std::vector<ScaleLevel>& table)
{
    // The table is emptied first, so any error leaves it empty.
    table.clear();
    if (parsed.error != ScaleTextError::None)
        return parsed.error;
    const PGObject* block = FindPGObject(parsed.objects, "ScaleData");
    if (!block)
        return ScaleTextError::NoBlock;
    // Only SDATA children count; a scale, file or gaz of the wrong type drops the whole level,
    // while an absent one keeps the ScaleLevel default.
    for (const PGObject& child : block->children) {
        if (!EqualsUpper(child.name, "SDATA"))
            continue;
        ScaleLevel level;
        bool keep = true;
        if (const PGParam* scale = FindPGParam(child, "scale")) {
            if (scale->type == PGParam::Integer)
                level.scale = double(scale->intValue);
            else if (scale->type == PGParam::Real)
                level.scale = double(scale->floatValue);
            else
                keep = false;
        }
        if (const PGParam* file = FindPGParam(child, "file")) {
            if (file->type == PGParam::String)
                level.modelFile = file->strValue;
            else
                keep = false;
        }
        if (const PGParam* gaz = FindPGParam(child, "gaz")) {
            if (gaz->type == PGParam::String)
                level.gazetteerFile = gaz->strValue;
            else
                keep = false;
        }
        if (!keep)
            continue;
        // Each LSETn child sets bits in layerMask[n] for its integer values 0 to 31, e.g. values 3
        // and 5 in LSET2 add 0x28; other values are skipped.
        for (const PGObject& set : child.children) {
            int n = LayerSetIndex(set.name);
            if (n < 0)
                continue;
            for (const PGParam& param : set.params) {
                if (param.type == PGParam::Integer && param.intValue >= 0 && param.intValue <= 31)
                    level.layerMask[n] |= 1u << param.intValue;
            }
        }
        table.push_back(std::move(level));
    }
    return ScaleTextError::None;
}

ScaleTextError DistDataOf(const ScaleText& parsed, LayerDistances& distances)
{
    // Empty text returns before clearing, so existing distances survive it; every other error
    // clears them.
    if (parsed.error == ScaleTextError::Empty)
        return ScaleTextError::Empty;
    distances.clear();
    if (parsed.error != ScaleTextError::None)
        return parsed.error;
    const PGObject* block = FindPGObject(parsed.objects, "DistData");
    if (!block)
        return ScaleTextError::NoBlock;
    for (const PGObject& child : block->children) {
        if (!EqualsUpper(child.name, "SDIST"))
            continue;
        // A missing dist_km or layer leaves -1, while a value of the wrong type drops the entry.
        double distance = -1;
        int32_t layer = -1;
        bool keep = true;
        if (const PGParam* dist = FindPGParam(child, "dist_km")) {
            if (dist->type == PGParam::Integer)
                distance = double(dist->intValue);
            else if (dist->type == PGParam::Real)
                distance = double(dist->floatValue);
            else
                keep = false;
        }
        if (const PGParam* layerParam = FindPGParam(child, "layer")) {
            if (layerParam->type == PGParam::Integer)
                layer = layerParam->intValue;
            else
                keep = false;
        }
        if (keep)
            distances.emplace(layer, distance);
    }
    return ScaleTextError::None;
}

// Relies on ascending scales: returns the first level whose scale exceeds km, the last level when
// none does, and -1 for an empty table.
int FindScaleLevel(const std::vector<ScaleLevel>& table, double km)
{
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].scale > km)
            return int(i);
    }
    return int(table.size()) - 1;
}

// Matches LSET0 to LSET31 in any letter case; numbers with leading zeros such as LSET05 do not
// match.
int LayerSetIndex(std::string_view name)
{
    char buffer[16];
    for (int i = 0; i < 32; ++i) {
        std::snprintf(buffer, sizeof buffer, "LSET%d", i);
        if (EqualsUpper(name, buffer))
            return i;
    }
    return -1;
}

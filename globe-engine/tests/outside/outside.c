/* A program outside the project: renders a globe model through the installed engine and prints the
   colour of the centre and corner pixels as "R G B R G B". Compiles as C99 and as C++11. */
#include <stdio.h>
#include <string.h>

#include <zeq/zeqlib.h>

int main(int argc, char** argv)
{
    const int size = 64;
    const double s = 2 / 2.2, k = 1 / 999.99;
    /* Orthographic, the eye on the +x axis 4.5 radii out, north up, the globe filling 1/1.1 of the frame. */
    ViewTransform view;
    GlobeModel* model;
    Surface* surface;
    SurfaceLockInfo info;
    int drawn;
    int at[2][2];
    int i;
    memset(&view, 0, sizeof view);
    view.m[1] = s;
    view.m[6] = s;
    view.m[8] = k;
    view.m[11] = -4.49 * k;
    if (argc != 2) {
        fprintf(stderr, "usage: outside MODEL.zeq\n");
        return 2;
    }
    model = zeqlibCreate(argv[1]);
    if (!model) {
        fprintf(stderr, "outside: %s: not loaded\n", argv[1]);
        return 1;
    }
    surface = zeqlibCreateSurface(size, size, ZEQ_SURFACE_32, NULL);
    if (!surface)
        return 1;
    zeqlibClearSurface(surface);
    drawn = zeqlibRenderModel2(model, surface, NULL, &view, 0, 0, NULL);
    if (!drawn || zeqlibLockSurface(surface, &info) == 0)
        return 1;
    at[0][0] = size / 2;
    at[0][1] = size / 2;
    at[1][0] = 1;
    at[1][1] = 1;
    for (i = 0; i < 2; ++i) {
        const unsigned char* p = info.topRow + (long)at[i][1] * info.pitch + 4 * at[i][0];
        printf("%s%d %d %d", i ? " " : "", p[2], p[1], p[0]);
    }
    printf("\n");
    zeqlibUnlockSurface(surface);
    zeqlibDestroySurface(surface);
    zeqlibDestroy(model);
    return 0;
}
